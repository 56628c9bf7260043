/*
 * Logs one install line on the first run and records in the user defaults that this has happened,
 * so that later starts return early.
 */
#include "AnalyticsHelper.h"

#include <string>

#include "android_platform/MFMiscUtils.h"
#include "engine/platform/UserDefaults.h"
#include "net/PokerServices.h"

namespace {
constexpr const char* kHasRunOnce = "pref.has_run_once";
constexpr const char* kPlayLinkInstall = "pref.yahoo_PlayLinkInstall";
}  // namespace

AnalyticsHelper* AnalyticsHelper::sharedManager() {
    static AnalyticsHelper* instance = new AnalyticsHelper();
    return instance;
}

bool AnalyticsHelper::isNewInstall() {
    // The flag is stored as text, and a missing key reads as "false", which counts as a new
    // install.
    return engine::UserDefaults::getInstance()->getStringForKey(kHasRunOnce, "false") != "true";
}

void AnalyticsHelper::trackRunOnce() {
    if (!isNewInstall()) return;
    auto* store = engine::UserDefaults::getInstance();
    store->setStringForKey(kHasRunOnce, "true");
    // The flag is flushed before the line is logged, so a crash in between loses the event instead
    // of repeating it at the next start.
    store->flush();
    const bool playLink = store->getStringForKey(kPlayLinkInstall, "false") == "true";
    const bool compromised = MFMiscUtils::isCompromised();
    // Without either condition the line reads "log=install&yh_play_link=0&is_c=0".
    const std::string line = std::string("log") + "=" + "install" + "&yh_play_link=" + (playLink ? "1" : "0") +
                             "&is_c=" + (compromised ? "1" : "0");
    PokerServices::sharedManager()->logSplunkStringDict(line);
}
