/*
 * Collects the work time of recent frames and shows it, with renderer and texture numbers, as a
 * text panel over the scene. recordFrameWork fills a sliding window; drawOverScene turns it into a
 * reading, text and layout when a refresh is due, and otherwise draws the old text again. The
 * panel and label are visited directly instead of being added to the scene, and exist only from
 * the first refresh after switching on until switching off.
 */
#include "engine/scene/PerformanceOverlay.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/Director.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/LayerColor.h"
#include "engine/text/LabelTTF.h"

namespace engine {

namespace {

constexpr float kFontSize = 14.0f;
constexpr float kMargin = 8.0f;
constexpr float kPadding = 6.0f;
constexpr std::uint8_t kPanelOpacity = 200;

std::string format(const char* pattern, double a, double b = 0.0) {
    char text[128];
    std::snprintf(text, sizeof text, pattern, a, b);
    return text;
}

// Taken by value because nth_element reorders it. An even count gives the upper middle: 1, 2, 3, 4
// has middle 2 and returns 3.
double medianOf(std::vector<double> values) {
    if (values.empty()) return 0.0;
    const std::size_t middle = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(middle), values.end());
    return values[middle];
}

}  // namespace

PerformanceOverlay* PerformanceOverlay::getInstance() {
    static PerformanceOverlay* overlay = new PerformanceOverlay();
    return overlay;
}

void PerformanceOverlay::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    frames_.clear();
    // The nodes don't exist yet after switching on, and drawOverScene visits them unchecked; a
    // refresh due at once makes them first.
    refreshDue_ = true;
    if (!enabled_) {
        // The nodes hold textures; an overlay that is off costs nothing.
        panel_ = nullptr;
        label_ = nullptr;
    }
}

void PerformanceOverlay::recordFrameWork(double workSeconds, double now) {
    if (!enabled_) return;
    // Entries arrive in order of time, so the old ones are at the front: at now = 10, those ended
    // before 9 go and one at exactly 9 stays.
    frames_.push_back({now, workSeconds});
    while (!frames_.empty() && frames_.front().endedAt < now - kFrameWindowSeconds) frames_.pop_front();
}

void PerformanceOverlay::drawOverScene(float dt, unsigned long frame) {
    if (!enabled_) return;
    // The scene's draw calls are counted once they are issued, and the overlay's own stay
    // apart from them.
    Renderer::getInstance()->flush();
    sinceRefresh_ += dt;
    if (refreshDue_ || sinceRefresh_ >= kRefreshSeconds) {
        refreshDue_ = false;
        sinceRefresh_ = 0.0f;
        shown_ = takeReading(frame);
        text_ = describe(shown_);
        if (!label_) makeNodes();
        label_->setString(text_);
        layOut();
    }
    // The panel goes first so that the text lies on it.
    panel_->visit();
    label_->visit();
}

PerformanceOverlay::Reading PerformanceOverlay::takeReading(unsigned long frame) const {
    Reading reading;
    std::vector<double> work;
    for (const FrameWork& entry : frames_) work.push_back(entry.seconds * 1000.0);
    reading.medianFrameMs = medianOf(work);
    // max_element of an empty range gives end(), which must not be read.
    reading.worstFrameMs = work.empty() ? 0.0 : *std::max_element(work.begin(), work.end());
    const Renderer::Stats& stats = Renderer::getInstance()->getFrameStats();
    reading.drawCalls = stats.drawCalls;
    reading.visibleNodes = stats.visibleNodes;
    reading.textureBytes = Texture2D::uploadedBytes();
    reading.frame = frame;
    return reading;
}

std::string PerformanceOverlay::describe(const Reading& reading) const {
    std::string text = format("frame %.2f ms median, %.2f ms worst (1 s)", reading.medianFrameMs, reading.worstFrameMs);
    text += "\ndraw calls " + std::to_string(reading.drawCalls) + " (scene)";
    text += "\nvisible nodes " + std::to_string(reading.visibleNodes);
    text += format("\ntexture memory %.1f MiB", static_cast<double>(reading.textureBytes) / (1024.0 * 1024.0));
    if (provider_) {
        for (const std::string& line : provider_->overlayLines()) text += "\n" + line;
    }
    return text;
}

void PerformanceOverlay::makeNodes() {
    panel_ = LayerColor::create(Color4B{0, 0, 0, kPanelOpacity});
    label_ = LabelTTF::create("", "Arial", kFontSize);
    // The anchor is the top left corner, so longer text grows downward from a fixed point.
    label_->setAnchorPoint(Point(0.0f, 1.0f));
}

void PerformanceOverlay::layOut() {
    // Top left of what the screen shows, in design points, as the notification node is drawn.
    const Director* director = Director::getInstance();
    const Point origin = director->getVisibleOrigin();
    const Size visible = director->getVisibleSize();
    const Size text = label_->getContentSize();
    const float top = origin.y + visible.height - kMargin;
    // With origin (0, 0), height 480 and text 100 by 50, top is 472, the label hangs from (14,
    // 466), and the panel is 112 by 62 at (8, 410), reaching up to 472.
    label_->setPosition(Point(origin.x + kMargin + kPadding, top - kPadding));
    panel_->changeWidthAndHeight(text.width + 2 * kPadding, text.height + 2 * kPadding);
    panel_->setPosition(Point(origin.x + kMargin, top - text.height - 2 * kPadding));
}

}  // namespace engine
