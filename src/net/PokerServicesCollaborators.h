#pragma once

#include <string>

#include "engine/base/Ref.h"

class MFInvocation;

// What the controller asks of subsystems outside its own: the alert views, the avatar
// manager and the Google+ integration.
namespace PokerServicesCollaborators {

// Texts already localised; button2 empty for a one-button alert.
void showAlertView(const std::string& title, const std::string& text, const std::string& button1,
                   const std::string& button2, MFInvocation* onDismiss);
// The pressed button of an alert answer; -1 when the answer is not one.
int alertButtonIndex(engine::Ref* response);
void updateAvatarBaseURL(const std::string& url);
void logoutGooglePlus();

}  // namespace PokerServicesCollaborators
