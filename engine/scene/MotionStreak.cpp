/*
 * Draws a ribbon through the places the node has been. update() ages the recorded points, drops
 * the old ones and appends the current position; draw() rebuilds the triangles from that list on
 * each call. The list runs from oldest to newest, and both the fading and the texture direction
 * follow from that order.
 */
#include "engine/scene/MotionStreak.h"

#include <algorithm>
#include <cstdio>

#include "engine/render/Renderer.h"
#include "engine/render/ShaderCache.h"
#include "engine/render/TextureCache.h"

namespace engine {

MotionStreak* MotionStreak::create(float fade, float minSeg, float stroke, const Color3B& color,
                                   const std::string& texturePath) {
    Texture2D* texture = TextureCache::getInstance()->addImage(texturePath);
    return texture ? create(fade, minSeg, stroke, color, texture) : nullptr;
}

MotionStreak* MotionStreak::create(float fade, float minSeg, float stroke, const Color3B& color, Texture2D* texture) {
    auto* streak = new MotionStreak();
    if (!streak->initWithFade(fade, minSeg, stroke, color, texture)) {
        // A refused streak was never autoreleased, so it is released by hand.
        streak->release();
        return nullptr;
    }
    return static_cast<MotionStreak*>(streak->autorelease());
}

bool MotionStreak::initWithFade(float fade, float minSeg, float stroke, const Color3B& color, Texture2D* texture) {
    // draw() divides by the fade time, so it must be above zero.
    if (!texture || fade <= 0.0f) return false;
    texture_ = texture;
    fade_ = fade;
    minSeg_ = minSeg;
    stroke_ = stroke;
    color_ = color;
    setShaderProgram(ShaderCache::getInstance()->programForKey(ShaderCache::kPositionTextureColor));
    scheduleUpdate();
    return true;
}

std::string MotionStreak::description() const {
    char text[48];
    std::snprintf(text, sizeof text, "<MotionStreak | Tag = %d>", tag_);
    return text;
}

void MotionStreak::update(float dt) {
    for (auto& point : points_) point.age += dt;
    // Dropping points at the full fade time keeps the alpha in draw() above 0.
    points_.erase(std::remove_if(points_.begin(), points_.end(),
                                 [this](const StreakPoint& p) { return p.age >= fade_; }),
                  points_.end());
    // The empty test must come first, as back() needs a point. A node at rest adds nothing until
    // its last point has faded, then records its place afresh; a minSeg of 0 records every update.
    if (points_.empty() || points_.back().position.distance(position_) >= minSeg_) {
        points_.push_back(StreakPoint{position_, 0.0f});
    }
}

void MotionStreak::visit() {
    // The points are in the parent's space already: the node's own transform is not applied.
    if (!isVisible()) return;
    Renderer::getInstance()->countVisibleNode();
    draw();
}

void MotionStreak::draw() {
    // One point has no direction, and n - 1 below would be a zero divisor.
    if (points_.size() < 2) return;
    vertices_.clear();
    const std::size_t n = points_.size();
    auto edge = [&](std::size_t i, Vertex out[2]) {
        const Point& p = points_[i].position;
        // The direction runs from the previous point to the next, with the ends using themselves
        // for the missing neighbour. A stroke of 10 puts the two edge vertices 5 points to either
        // side.
        const Point before = points_[i == 0 ? 0 : i - 1].position;
        const Point after = points_[i + 1 < n ? i + 1 : n - 1].position;
        const Point normal = (after - before).normalized().perpendicular() * (stroke_ * 0.5f);
        const float alpha = 1.0f - points_[i].age / fade_;
        const auto a = static_cast<std::uint8_t>(alpha * 255.0f);
        // Colour is scaled by alpha to suit the premultiplied blend: at half the fade time, alpha
        // is 0.5, a red of 200 becomes 100 and a is 127.
        const Color4B c(static_cast<std::uint8_t>(color_.r * alpha), static_cast<std::uint8_t>(color_.g * alpha),
                        static_cast<std::uint8_t>(color_.b * alpha), a);
        // Runs from 0 at the oldest point to 1 at the newest, so the whole texture stretches over
        // the ribbon whatever its length.
        const float u = static_cast<float>(i) / static_cast<float>(n - 1);
        out[0].x = p.x + normal.x;
        out[0].y = p.y + normal.y;
        out[1].x = p.x - normal.x;
        out[1].y = p.y - normal.y;
        out[0].color = out[1].color = c;
        out[0].u = out[1].u = u;
        out[0].v = 0.0f;
        out[1].v = 1.0f;
    };
    Vertex previous[2], current[2];
    edge(0, previous);
    for (std::size_t i = 1; i < n; ++i) {
        edge(i, current);
        // Two triangles sharing the diagonal from previous[1] to current[0]. Five points make four
        // quads, or 24 vertices.
        const Vertex quad[6] = {previous[0], previous[1], current[0], current[0], previous[1], current[1]};
        vertices_.insert(vertices_.end(), quad, quad + 6);
        // The next quad starts on this edge, which leaves no gap at the bends.
        previous[0] = current[0];
        previous[1] = current[1];
    }
    Renderer::getInstance()->drawTriangles(vertices_.data(), vertices_.size(), texture_.get(), getShaderProgram(),
                                           blend_);
}

}  // namespace engine
