#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"

namespace engine {

class LabelTTF;
class LayerColor;

// Numbers of the running frame drawn over everything (and so in screenshots) in two draw
// calls: one translucent panel and one label. The text is made again a few times a second,
// not every frame. The engine's own numbers are measured here; the program adds its own lines
// through a provider. Engine thread only.
class PerformanceOverlay {
public:
    // The program's numbers, one finished line each ("Lua memory 812 KiB").
    class Provider {
    public:
        virtual ~Provider() = default;
        virtual std::vector<std::string> overlayLines() = 0;
    };

    // What the shown text says, taken in the frame it was made.
    struct Reading {
        double medianFrameMs = 0.0;
        double worstFrameMs = 0.0;
        // The scene's, before the overlay drew.
        unsigned int drawCalls = 0;
        unsigned int visibleNodes = 0;
        std::size_t textureBytes = 0;
        unsigned long frame = 0;
    };

    static constexpr float kRefreshSeconds = 0.25f;
    static constexpr double kFrameWindowSeconds = 1.0;

    static PerformanceOverlay* getInstance();

    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    void toggle() { setEnabled(!enabled_); }
    // Not owned; null takes it away. The provider must outlive its registration.
    void setProvider(Provider* provider) { provider_ = provider; }
    Provider* getProvider() const { return provider_; }

    // The director's: one frame's engine work, ended at `now` (the engine clock).
    void recordFrameWork(double workSeconds, double now);
    // The director's, after the scene was visited: draws the overlay over it.
    void drawOverScene(float dt, unsigned long frame);

    const Reading& getShownReading() const { return shown_; }
    const std::string& getShownText() const { return text_; }

private:
    PerformanceOverlay() = default;
    Reading takeReading(unsigned long frame) const;
    std::string describe(const Reading& reading) const;
    void makeNodes();
    void layOut();

    struct FrameWork {
        double endedAt;
        double seconds;
    };

    bool enabled_ = false;
    Provider* provider_ = nullptr;
    std::deque<FrameWork> frames_;
    float sinceRefresh_ = 0.0f;
    bool refreshDue_ = true;
    Reading shown_;
    std::string text_;
    RefPtr<LayerColor> panel_;
    RefPtr<LabelTTF> label_;
};

}  // namespace engine
