#pragma once

#include <string>
#include <vector>

#include "engine/render/Color.h"
#include "engine/render/Texture2D.h"
#include "engine/render/Vertex.h"
#include "engine/scene/Node.h"

namespace engine {

// A fading ribbon behind a moving point: each frame the node's position (in its parent's
// space) is recorded when it moved at least minSeg points, and every recorded point fades
// out over `fade` seconds. The ribbon is stroke points wide, textured along its length.
class MotionStreak : public Node {
public:
    static MotionStreak* create(float fade, float minSeg, float stroke, const Color3B& color,
                                const std::string& texturePath);
    static MotionStreak* create(float fade, float minSeg, float stroke, const Color3B& color, Texture2D* texture);
    bool initWithFade(float fade, float minSeg, float stroke, const Color3B& color, Texture2D* texture);
    std::string description() const override;

    void tintWithColor(const Color3B& color) { color_ = color; }
    void reset() { points_.clear(); }
    std::size_t pointCount() const { return points_.size(); }
    Texture2D* getTexture() const { return texture_.get(); }

    void update(float dt) override;
    void visit() override;
    void draw() override;

private:
    struct StreakPoint {
        Point position;
        float age;
    };
    RefPtr<Texture2D> texture_;
    std::vector<StreakPoint> points_;
    std::vector<Vertex> vertices_;
    Color3B color_;
    float fade_ = 1.0f;
    float minSeg_ = 1.0f;
    float stroke_ = 1.0f;
    BlendFunc blend_ = BlendFunc::premultiplied();
};

}  // namespace engine
