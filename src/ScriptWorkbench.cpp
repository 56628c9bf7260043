/*
 * Shows script errors on a panel and reloads changed scripts while the game runs, each switched by
 * a debug key that update reads again every frame. Log lines reach collectScriptError on any
 * thread and wait in a guarded list until update hands them to the panel on the engine thread. The
 * log tap is set only while a panel exists. start and stop may be repeated without harm.
 */
#include "ScriptWorkbench.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "PokerSettings.h"
#include "engine/core/Director.h"
#include "engine/lua/LuaEngine.h"
#include "engine/lua/ScriptFileWatcher.h"
#include "engine/lua/ScriptReloader.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/ScriptErrorPanel.h"
#include "mflib/MFLog.h"

namespace {

const char kErrorMark[] = "[LUA ERROR] ";
const char kScriptsDirectory[] = "lua";
constexpr float kPanelHeight = 250.0f;  // ten lines of text
constexpr float kPanelSideMargin = 14.0f;
// Above anything the scripts put on the notification node.
constexpr int kPanelZ = 100000;
// Errors are kept for the next frame; a flood beyond this is one the log already holds.
constexpr std::size_t kMaxPendingErrors = 64;

// Lines are logged on any thread; the panel is drawn on the engine thread, which takes them.
std::mutex gPendingMutex;
std::vector<std::string> gPendingErrors;

// Keeps what follows the mark: "x [LUA ERROR] boom" is stored as "boom". When the list is full the
// new error is dropped and the older ones stay.
void collectScriptError(int, const char* text) {
    const char* mark = text ? std::strstr(text, kErrorMark) : nullptr;
    if (!mark) return;
    std::lock_guard<std::mutex> lock(gPendingMutex);
    if (gPendingErrors.size() < kMaxPendingErrors) gPendingErrors.emplace_back(mark + sizeof kErrorMark - 1);
}

// The swap keeps the lock short, and update then reports outside it, so a line logged while
// reporting can take the mutex again.
std::vector<std::string> takePendingErrors() {
    std::lock_guard<std::mutex> lock(gPendingMutex);
    std::vector<std::string> taken;
    taken.swap(gPendingErrors);
    return taken;
}

bool debugKeyOn(const char* key) {
    // Exactly "on" is needed; the "yes" that getBooleanDebugKey looks for does not count here.
    return PokerSettings::sharedManager()->getDebugKey(key) == "on";
}

}  // namespace

ScriptWorkbench* ScriptWorkbench::shared() {
    static ScriptWorkbench* instance = new ScriptWorkbench();
    return instance;
}

ScriptWorkbench::ScriptWorkbench() = default;
ScriptWorkbench::~ScriptWorkbench() = default;

void ScriptWorkbench::start() {
    if (started_) return;
    started_ = true;
    engine::Director::getInstance()->getScheduler()->scheduleUpdate(this, schedule_selector(ScriptWorkbench::update), 0,
                                                                    false);
}

void ScriptWorkbench::stop() {
    if (!started_) return;
    started_ = false;
    engine::Director::getInstance()->getScheduler()->unscheduleUpdate(this);
    showScriptErrors(false);
    watcher_.reset();
}

bool ScriptWorkbench::takeBackKey() {
    return panel_ && panel_->dismiss();
}

bool ScriptWorkbench::isShowingAnError() const {
    return panel_ && panel_->isShowing();
}

void ScriptWorkbench::update(float) {
    // Reloading first: its errors are on the panel in the same frame.
    if (debugKeyOn(kWatchKey)) {
        reloadChangedScripts();
    } else {
        // Dropping the watcher means that switching on again notes the files afresh, so writes
        // made in between are not reloaded.
        watcher_.reset();
    }
    showScriptErrors(debugKeyOn(kScriptErrorsKey));
    if (!panel_) return;
    for (const std::string& error : takePendingErrors()) panel_->report(error);
}

void ScriptWorkbench::showScriptErrors(bool on) {
    if (on == static_cast<bool>(panel_)) return;
    if (!on) {
        // The tap goes first, before the list is emptied and the panel released.
        MFSetLogTap(nullptr);
        takePendingErrors();
        panel_->removeFromParent();
        panel_.reset();
        return;
    }
    engine::Node* top = engine::Director::getInstance()->getNotificationNode();
    // No panel is made and the tap stays off; update tries again in the next frame.
    if (!top) return;
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    panel_ = engine::ScriptErrorPanel::create(window.width - 2 * kPanelSideMargin, kPanelHeight, window.height);
    top->addChild(panel_.get(), kPanelZ);
    MFSetLogTap(collectScriptError);
}

void ScriptWorkbench::reloadChangedScripts() {
    if (!watcher_) {
        // The first poll notes what is there; only later writes count as changes.
        watcher_ = std::make_unique<engine::ScriptFileWatcher>(engine::FileUtils::getInstance()->getResourceRoot(),
                                                               kScriptsDirectory);
        watcher_->poll();
        framesToPoll_ = kFramesPerPoll;
        MFLog(kLogInfo, __FILE__, __LINE__, "Watching %s/ for changed scripts", kScriptsDirectory);
        return;
    }
    // Polls on every kFramesPerPoll-th call: from 3 the counter goes 2, 1, 0, and the third call
    // polls.
    if (--framesToPoll_ > 0) return;
    framesToPoll_ = kFramesPerPoll;
    engine::ScriptReloader reloader(engine::LuaEngine::defaultEngine()->getLuaStack(), kReloadHook);
    for (const std::string& path : watcher_->poll()) reloader.reload(path);
}
