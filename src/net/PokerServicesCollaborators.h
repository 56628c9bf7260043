#pragma once

#include <string>

#include "engine/base/Ref.h"

class MFInvocation;

// What the controller asks of subsystems outside its own: the alert views, the avatar
// manager, the Google+ integration and the Java side's copy of stored values.
namespace PokerServicesCollaborators {

// The collaborators that live in layers above the controller (the avatar manager, the JNI
// layer); the shell installs them at start. Until then the calls that need them do nothing.
class Provider {
public:
    virtual ~Provider() = default;
    virtual void updateAvatarBaseURL(const std::string& url) = 0;
    virtual void logoutGooglePlus() = 0;
    virtual void setJavaStringDefault(const std::string& key, const std::string& value) = 0;
};
void install(Provider* provider);

// Texts already localised; button2 empty for a one-button alert.
void showAlertView(const std::string& title, const std::string& text, const std::string& button1,
                   const std::string& button2, MFInvocation* onDismiss);
// The pressed button of an alert answer; -1 when the answer is not one.
int alertButtonIndex(engine::Ref* response);
void updateAvatarBaseURL(const std::string& url);
void logoutGooglePlus();
void setJavaStringDefault(const std::string& key, const std::string& value);

}  // namespace PokerServicesCollaborators
