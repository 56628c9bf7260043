#pragma once

#include <string>

// The social network's sign-in calls of the main activity; engine thread only. Each logs its
// fixed failure text and does nothing when the Java side lacks the method.
void androidStartFacebook();
// The sign-in dialog opens 0.1 s later, through a FacebookLogin command on the scheduler.
void androidShowFacebookDialog();
void androidLogoutFacebook();
// The Java side answers the handler's function with the outcome of the permission request.
void androidRequestFacebookPermissions(const std::string& permissions, int handler);
void androidHandleUserLoggedIn(bool isFacebook);
