/*
 * Hands the lower layers the functions and objects they call upward: log output, HTTP sending,
 * alerts, the temporary path, sockets, device information, scripts, and the avatar and sign-out
 * helpers. A file-level object runs the installation from its constructor, during static
 * initialisation. The installed objects are function-local statics whose addresses are handed out,
 * so repeated calls pass on the same objects.
 */
#include "AppWiring.h"

#include "AvatarManager.h"
#include "GameOverlayStats.h"
#include "LuaBridgeScriptSink.h"
#include "android_platform/AndroidLog.h"
#include "android_platform/GooglePlus.h"
#include "android_platform/MFMiscUtilsDeviceInfo.h"
#include "android_platform/PlatformCommands.h"
#include "android_platform/httpJNI.h"
#include "android_platform/socketJNI.h"
#include "mflib/MFAlertViewManager.h"
#include "mflib/MFFileUtils.h"
#include "mflib/MFHttpClient.h"
#include "mflib/MFLog.h"
#include "net/PokerServicesCollaborators.h"
#include "net/PokerServicesDeviceInfo.h"
#include "net/PokerServicesScripts.h"
#include "net/TransportSocket.h"

namespace {

class UpperCollaborators : public PokerServicesCollaborators::Provider {
public:
    void updateAvatarBaseURL(const std::string& url) override { AvatarManager::sharedManager()->updateBaseURL(url); }
    void logoutGooglePlus() override { GooglePlus::logout(); }
    void setJavaStringDefault(const std::string& key, const std::string& value) override {
        androidSetStringDefault(key, value);
    }
};

// The Java side may call an entry point, and anything may log, before the application delegate
// exists, so the layers are connected as soon as the program or the library is loaded.
struct InstallAtLoad {
    // The order in which globals of different source files are constructed is not fixed, so
    // nothing that install() reaches may rely on another file's global having been constructed
    // already.
    InstallAtLoad() { AppWiring::install(); }
} gInstallAtLoad;

}  // namespace

void AppWiring::install() {
    static MFMiscUtilsDeviceInfo deviceInfo;
    static LuaBridgeScriptSink scripts;
    static UpperCollaborators collaborators;
    MFSetLogOutput(androidLogOutput());
    MFHttpClient::setDefaultRequestSender(androidRequestURL);
    MFAlertViewManager::setAlertShower(androidShowMFAlert);
    MFFileUtils::setTemporaryPathSource(androidGetTemporaryPath);
    TransportSocket::install(androidTransportSocket());
    PokerServicesDeviceInfo::installSystemDeviceInfo(&deviceInfo);
    PokerServicesScripts::install(&scripts);
    PokerServicesCollaborators::install(&collaborators);
    engine::PerformanceOverlay::getInstance()->setProvider(GameOverlayStats::shared());
}
