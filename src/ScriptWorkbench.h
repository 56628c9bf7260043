#pragma once

#include <memory>
#include <string>

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"

namespace engine {
class ScriptErrorPanel;
class ScriptFileWatcher;
}  // namespace engine

// The script author's tools in the running app, each behind its debug key: "watch" loads a
// changed file under the resources' lua/ again at the start of the next frame, and
// "script_errors" draws every "[LUA ERROR]" over the game. Both are off in a normal run.
class ScriptWorkbench : public engine::Ref {
public:
    static constexpr const char* kWatchKey = "watch";
    static constexpr const char* kScriptErrorsKey = "script_errors";
    // The scripts' global that takes a changed module over (see lua/init.lua).
    static constexpr const char* kReloadHook = "reloadScriptModule";
    // Every this many frames the files are looked at: a save shows within a tenth of a second.
    static constexpr unsigned kFramesPerPoll = 6;

    static ScriptWorkbench* shared();

    // Called once the first script ran: from then on every frame checks the debug keys.
    void start();
    void stop();

    // The back key while the error panel shows dismisses it, and goes no further.
    bool takeBackKey();
    bool isShowingAnError() const;

    // One frame's work, scheduled by start(); public for the tests, which step frames themselves.
    void update(float dt);

    engine::ScriptErrorPanel* errorPanel() const { return panel_.get(); }

private:
    ScriptWorkbench();
    ~ScriptWorkbench() override;
    void showScriptErrors(bool on);
    void reloadChangedScripts();

    engine::RefPtr<engine::ScriptErrorPanel> panel_;
    std::unique_ptr<engine::ScriptFileWatcher> watcher_;
    unsigned framesToPoll_ = 0;
    bool started_ = false;
};
