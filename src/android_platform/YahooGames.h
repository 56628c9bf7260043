#pragma once

#include <string>

// Yahoo games sign-in and purchase tracking of the Java side, and what the core does with the
// Java side's connect answers. The calls run on the engine thread; each logs its fixed failure
// text and does nothing when the Java side lacks the method.
class YahooGames {
public:
    static constexpr const char* kUserIdKey = "pref.yahoo_userid";
    static constexpr const char* kDisplayNameKey = "pref.yahoo_displayName";
    static constexpr const char* kAvatarUrlKey = "pref.yahoo_AvatarUrl";
    // The network's own token for the signed-in Yahoo user, written by the Java side before it
    // reports a connection; the Yahoo sign-in proves the user with it.
    static constexpr const char* kAuthTokenKey = "pref.yahoo_auth_token";
    static constexpr const char* kPlayLinkInstallKey = "pref.yahoo_PlayLinkInstall";

    static void connect(const std::string& text, bool flag, int handler);
    static void logout();
    static void trackPurchase(const std::string& text, int value);
    static bool isPlayLinkInstall();
    // The partner hook of the start-up: Yahoo needs no notification.
    static void registerObservers();

    // Engine thread (the entry points hand the Java side's answers over first).
    static void onConnect(int handler, const std::string& yahooId, const std::string& gamerName,
                          const std::string& avatarUrl);
    static void onConnectFailure(int handler, const std::string& error);
};
