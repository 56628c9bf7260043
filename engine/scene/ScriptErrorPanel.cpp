/*
 * Turns the text of a script error into a panel over the game. report() has parse() split the text
 * into message, place and traceback, merges the result into the list of known causes, and
 * showCause() writes the chosen one to the label. The panel is hidden rather than removed between
 * errors, so it stays registered for touches all its life and has to turn them down itself while
 * hidden. dismiss() empties the list, after which counting starts afresh.
 */
#include "engine/scene/ScriptErrorPanel.h"

#include <regex>
#include <sstream>

#include "engine/input/Touch.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/scene/LayerColor.h"
#include "engine/text/LabelTTF.h"

namespace engine {

namespace {

const char kFont[] = "Arial";
constexpr float kFontSize = 15.0f;
constexpr float kMargin = 14.0f;
constexpr float kTopGap = 10.0f;
const Color4B kBackdrop(96, 16, 20, 235);
const Color3B kTextColour(255, 240, 220);
const char kTracebackHead[] = "stack traceback:";

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string trimmed(const std::string& line) {
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    // The carriage return is cut only at the end, so text with Windows line ends still matches the
    // traceback heading. For "\tfoo\r" first is 1, the last kept index is 3 and the length is 3.
    return line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
}

// The first "name.lua:12:" in the text, as "name.lua line 12".
std::string placeIn(const std::string& text) {
    static const std::regex place(R"(([^\s:"\[\]]+\.lua):([0-9]+):)");
    std::smatch match;
    if (!std::regex_search(text, match, place)) return {};
    return match[1].str() + " line " + match[2].str();
}

}  // namespace

ScriptErrorPanel* ScriptErrorPanel::create(float width, float height, float windowHeight) {
    auto* panel = new ScriptErrorPanel();
    panel->initWithSize(width, height, windowHeight);
    return static_cast<ScriptErrorPanel*>(panel->autorelease());
}

bool ScriptErrorPanel::initWithSize(float width, float height, float windowHeight) {
    Node::init();
    setContentSize(Size(width, height));
    // With a window 640 high and a panel 200 high, y is 640 - 200 - 10 = 430, so the top edge sits
    // at 630.
    setPosition(Point(kMargin, windowHeight - height - kTopGap));
    backdrop_ = LayerColor::create(kBackdrop, width, height);
    addChild(backdrop_.get(), 0);
    label_ = LabelTTF::create("", kFont, kFontSize, Size(width - 2 * kMargin, height - 2 * kMargin),
                              TextHAlignment::Left, TextVAlignment::Top);
    label_->setColor(kTextColour);
    // Anchored by its top-left corner, the text block starts one margin in from the panel's
    // top-left and runs downwards.
    label_->setAnchorPoint(Point(0.0f, 1.0f));
    label_->setPosition(Point(kMargin, height - kMargin));
    addChild(label_.get(), 1);
    setVisible(false);
    TouchDispatcher::getInstance()->addTargetedDelegate(this, kTouchPriority, true);
    registered_ = true;
    return true;
}

ScriptErrorPanel::~ScriptErrorPanel() {
    if (registered_) TouchDispatcher::getInstance()->removeDelegate(this);
}

// Works as a two-state scan: before the heading the first non-blank line becomes the message and
// later ones are dropped; after it, non-blank lines are kept up to kTracebackLines.
ScriptErrorPanel::Cause ScriptErrorPanel::parse(const std::string& errorText) {
    Cause cause;
    const std::vector<std::string> lines = linesOf(errorText);
    bool inTraceback = false;
    for (const std::string& line : lines) {
        if (trimmed(line) == kTracebackHead) {
            inTraceback = true;
        } else if (inTraceback) {
            if (cause.traceback.size() < kTracebackLines && !trimmed(line).empty()) {
                cause.traceback.push_back(trimmed(line));
            }
        } else if (cause.message.empty()) {
            cause.message = trimmed(line);
        }
    }
    cause.place = placeIn(cause.message);
    // The message is the better source for the place; the traceback lines are tried in order,
    // innermost call first, only when it names none.
    for (std::size_t i = 0; cause.place.empty() && i < cause.traceback.size(); ++i) {
        cause.place = placeIn(cause.traceback[i]);
    }
    return cause;
}

void ScriptErrorPanel::report(const std::string& errorText) {
    Cause cause = parse(errorText);
    // One cause is one message: the same failure every frame is one entry that counts up.
    for (std::size_t i = 0; i < causes_.size(); ++i) {
        // Only the message is compared, so a repeat keeps the place and traceback of its first
        // occurrence.
        if (causes_[i].message == cause.message) {
            ++causes_[i].count;
            shownCause_ = i;
            showCause(causes_[i]);
            return;
        }
    }
    causes_.push_back(std::move(cause));
    // An index, not a pointer, since push_back may move the causes to new storage.
    shownCause_ = causes_.size() - 1;
    showCause(causes_.back());
}

void ScriptErrorPanel::showCause(const Cause& cause) {
    std::ostringstream text;
    text << "Script error";
    if (cause.count > 1) text << " (" << cause.count << " times)";
    // With two known causes, the shown one raised three times, the heading reads "Script error (3
    // times), 1 other error(s) in the log".
    if (causes_.size() > 1) text << ", " << causes_.size() - 1 << " other error(s) in the log";
    text << "\n" << cause.message << "\n";
    if (!cause.place.empty()) text << "at " << cause.place << "\n";
    for (const std::string& line : cause.traceback) text << "    " << line << "\n";
    text << "Tap here or press Escape to dismiss";
    // shownText_ mirrors the label's text; dismiss() clears it, so the next report always sets the
    // label again.
    if (text.str() != shownText_) {
        shownText_ = text.str();
        label_->setString(shownText_);
    }
    setVisible(true);
}

int ScriptErrorPanel::repeatCount() const {
    return causes_.empty() ? 0 : causes_[shownCause_].count;
}

bool ScriptErrorPanel::dismiss() {
    // Read before hiding, because isShowing() is nothing but the node's visibility.
    const bool wasShowing = isShowing();
    setVisible(false);
    causes_.clear();
    shownCause_ = 0;
    shownText_.clear();
    return wasShowing;
}

bool ScriptErrorPanel::onTouchBegan(Touch* touch) {
    // Without this test the hidden panel, which is still registered, would go on claiming touches
    // in its area.
    if (!isShowing() || !touch) return false;
    const Point local = convertToNodeSpace(touch->getLocation());
    return Rect(0.0f, 0.0f, getContentSize().width, getContentSize().height).containsPoint(local);
}

// Comes only for a touch that began on the panel; where the finger is lifted makes no difference.
void ScriptErrorPanel::onTouchEnded(Touch*) {
    dismiss();
}

}  // namespace engine
