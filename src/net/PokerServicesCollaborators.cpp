/*
 * Passes the controller's requests on to other subsystems: alerts go straight to the alert view
 * manager, the rest through one installed provider. That pointer is not owned here, so the
 * provider must outlive its use or be replaced by null.
 */
#include "net/PokerServicesCollaborators.h"

#include "mflib/AlertResponse.h"
#include "mflib/MFAlertViewManager.h"
#include "mflib/MFLog.h"

namespace PokerServicesCollaborators {

namespace {

Provider* gProvider = nullptr;

}  // namespace

void install(Provider* provider) {
    gProvider = provider;
}

void showAlertView(const std::string& title, const std::string& text, const std::string& button1,
                   const std::string& button2, MFInvocation* onDismiss) {
    MFAlertViewManager* alerts = MFAlertViewManager::sharedManager();
    // The short form carries no dismiss callback, so a one-button alert with an invocation takes
    // the long form, with null as its second button.
    if (!onDismiss && button2.empty()) {
        alerts->alertView(title.c_str(), text.c_str(), button1.c_str());
        return;
    }
    alerts->alertView(title.c_str(), text.c_str(), button1.c_str(), button2.empty() ? nullptr : button2.c_str(),
                      onDismiss);
}

int alertButtonIndex(engine::Ref* response) {
    auto* answer = dynamic_cast<AlertResponse*>(response);
    return answer ? answer->buttonIndex : -1;
}

void updateAvatarBaseURL(const std::string& url) {
    if (gProvider) gProvider->updateAvatarBaseURL(url);
}

void logoutGooglePlus() {
    if (gProvider) gProvider->logoutGooglePlus();
}

void setJavaStringDefault(const std::string& key, const std::string& value) {
    if (gProvider) gProvider->setJavaStringDefault(key, value);
}

}  // namespace PokerServicesCollaborators
