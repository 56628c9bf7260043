#pragma once

// Google+ sign-in and the games services' screens of the Java side. Engine thread only; each
// call logs its fixed failure text and does nothing when the Java side lacks the method.
class GooglePlus {
public:
    // The sign-in dialog; the Java side answers the handler's function (-1: no script waits),
    // writes "pref.gp_userid" and "pref.gp_auth_token" on success and posts
    // "notification.googleplus.didnotlogin" when the player declines.
    static void showDialog(int handler);
    static void logout();
    static void showLeaderboards();
    static void showAchievements();
};
