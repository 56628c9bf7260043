#include "net/PokerServicesCollaborators.h"

#include "mflib/MFLog.h"

namespace PokerServicesCollaborators {

void showAlertView(const std::string& title, const std::string& text, const std::string&, const std::string&,
                   MFInvocation*) {
    MFLog(4, __FILE__, __LINE__, "Alert views not available. title=%s text=%s", title.c_str(), text.c_str());
}

int alertButtonIndex(engine::Ref*) {
    MFLog(4, __FILE__, __LINE__, "Alert views not available. No button index");
    return -1;
}

void updateAvatarBaseURL(const std::string& url) {
    MFLog(4, __FILE__, __LINE__, "Avatar manager not available. mobile_asset_url=%s", url.c_str());
}

void logoutGooglePlus() { MFLog(4, __FILE__, __LINE__, "Google+ integration not available. No logout"); }

}  // namespace PokerServicesCollaborators
