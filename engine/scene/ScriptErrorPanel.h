#pragma once

#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/input/TargetedTouchDelegate.h"
#include "engine/scene/Node.h"

namespace engine {

class LabelTTF;
class LayerColor;

// A script error drawn over the game: the message, where it was raised and the first lines of
// its traceback. Drawn by the engine alone, so a broken script need not work to show its own
// error. The same error raised again (every frame, say) only counts up. A tap on the panel,
// or the back key, dismisses it; the game runs on underneath.
class ScriptErrorPanel : public Node, public TargetedTouchDelegate {
public:
    // Before any other delegate, so a tap on the panel reaches nothing below it.
    static constexpr int kTouchPriority = -1000000;
    static constexpr int kTracebackLines = 4;

    // `width` x `height` points, at the top of a window `windowHeight` high.
    static ScriptErrorPanel* create(float width, float height, float windowHeight);
    ~ScriptErrorPanel() override;

    // The text after "[LUA ERROR] ": the error, then "stack traceback:" and its lines.
    void report(const std::string& errorText);
    bool isShowing() const { return isVisible(); }
    // Hides the panel and forgets the errors; false when nothing was shown.
    bool dismiss();

    // What the panel holds now (for the host's log and for tests).
    const std::string& shownText() const { return shownText_; }
    int repeatCount() const;
    std::size_t causeCount() const { return causes_.size(); }

    // A touch is a delegate's only while the panel shows; registered when made, removed when it goes.
    bool onTouchBegan(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;

    struct Cause {
        std::string message;  // the first line
        std::string place;    // "lua/screens/table.lua line 12", or empty
        std::vector<std::string> traceback;
        int count = 1;
    };
    static Cause parse(const std::string& errorText);

private:
    ScriptErrorPanel() = default;
    bool initWithSize(float width, float height, float windowHeight);
    void showCause(const Cause& cause);

    RefPtr<LayerColor> backdrop_;
    RefPtr<LabelTTF> label_;
    std::vector<Cause> causes_;
    std::size_t shownCause_ = 0;
    std::string shownText_;
    bool registered_ = false;
};

}  // namespace engine
