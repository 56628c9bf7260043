#pragma once

#include <string>

// Which kind of session the stored preferences hold; every answer is read anew from them.
class AuthServices {
public:
    enum LoginType { kLoginNone = 0, kLoginGuest = 1, kLoginFacebook = 2, kLoginGooglePlus = 3, kLoginYahoo = 4 };

    bool isLoggedIn() const;
    bool isFacebookSession() const;
    bool isGooglePlusSession() const;
    bool isYahooSession() const;
    bool isGuestSession() const;
    bool isSocialNetworkUser() const;
    int getLoginType() const;
    std::string getSocialNetworkType() const;
};
