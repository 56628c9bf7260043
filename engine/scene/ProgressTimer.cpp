/*
 * Turns a percentage into triangles that cover the shown part of a sprite, first in the unit
 * square and then mapped onto the sprite's quad for the renderer. The geometry is not kept between
 * frames: draw() rebuilds it from the current settings through shownTriangles() and vertexAt().
 * Texture, quad and blend function are read from the sprite at draw time, while shader and content
 * size are copied once, when setSprite() runs.
 */
#include "engine/scene/ProgressTimer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/render/Renderer.h"

namespace engine {

namespace {
constexpr float kTwoPi = 6.28318530718f;

// Clockwise angle from straight up, in [0, 2 pi).
float clockwiseAngle(const Point& from, const Point& to) {
    // With x before y in atan2, zero points straight up and angles grow clockwise. A point
    // straight to the left gives -pi/2, which becomes 3 pi/2.
    float angle = std::atan2(to.x - from.x, to.y - from.y);
    if (angle < 0) angle += kTwoPi;
    return angle;
}
}  // namespace

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    auto* timer = new ProgressTimer();
    if (!timer->initWithSprite(sprite)) {
        timer->release();
        return nullptr;
    }
    return static_cast<ProgressTimer*>(timer->autorelease());
}

bool ProgressTimer::initWithSprite(Sprite* sprite) {
    if (!sprite) return false;
    setAnchorPoint(Point(0.5f, 0.5f));
    setSprite(sprite);
    return true;
}

std::string ProgressTimer::description() const {
    char text[48];
    std::snprintf(text, sizeof text, "<ProgressTimer | Tag = %d>", tag_);
    return text;
}

void ProgressTimer::setSprite(Sprite* sprite) {
    // A null sprite leaves the old size and shader in place, and draw() then shows nothing.
    sprite_ = sprite;
    if (sprite) {
        setContentSize(sprite->getContentSize());
        setShaderProgram(sprite->getShaderProgram());
    }
}

void ProgressTimer::setPercentage(float percentage) {
    percentage_ = std::max(0.0f, std::min(100.0f, percentage));
}

void ProgressTimer::setMidpoint(const Point& midpoint) {
    // radialTriangles() relies on a midpoint within the square, so that no distance to an edge is
    // negative.
    midpoint_ = Point(std::max(0.0f, std::min(1.0f, midpoint.x)), std::max(0.0f, std::min(1.0f, midpoint.y)));
}

std::vector<Point> ProgressTimer::barTriangles() const {
    const float alpha = percentage_ / 100.0f;
    auto extent = [alpha](float mid, float rate, float out[2]) {
        // Rate 0 keeps the full extent, rate 1 follows the percentage. With mid 0.5, rate 1 and 25
        // percent, shown is 0.25 and the span runs from 0.375 to 0.625.
        const float shown = 1.0f - rate * (1.0f - alpha);
        out[0] = mid - mid * shown;
        out[1] = mid + (1.0f - mid) * shown;
    };
    float x[2], y[2];
    extent(midpoint_.x, barChangeRate_.x, x);
    extent(midpoint_.y, barChangeRate_.y, y);
    if (x[1] <= x[0] || y[1] <= y[0]) return {};
    return {Point(x[0], y[0]), Point(x[1], y[0]), Point(x[0], y[1]),
            Point(x[0], y[1]), Point(x[1], y[0]), Point(x[1], y[1])};
}

// Builds a fan from the midpoint to successive rim points. At 25 percent around the centre the rim
// is (0.5, 1), (1, 1), (1, 0.5), which makes two triangles.
std::vector<Point> ProgressTimer::radialTriangles() const {
    const float sweep = percentage_ / 100.0f * kTwoPi;
    if (sweep <= 0.0f) return {};
    // Work clockwise; a reversed timer is the mirror image of a clockwise one.
    const Point mid = reverse_ ? Point(1.0f - midpoint_.x, midpoint_.y) : midpoint_;
    std::vector<Point> rim{Point(mid.x, 1.0f)};
    const Point corners[4] = {Point(1, 1), Point(1, 0), Point(0, 0), Point(0, 1)};
    for (const Point& corner : corners) {
        // A corner that coincides with the midpoint has no direction, so its angle would mean
        // nothing.
        if (corner == mid) continue;
        if (clockwiseAngle(mid, corner) < sweep) rim.push_back(corner);
    }
    if (sweep >= kTwoPi) {
        rim.push_back(Point(mid.x, 1.0f));
    } else {
        const Point direction(std::sin(sweep), std::cos(sweep));
        // The sweep ends on the nearest edge along its direction, hence the smallest t. Edges
        // almost parallel to it are passed over to avoid dividing by nearly zero.
        float t = 1e9f;
        if (direction.x > 1e-6f) t = std::min(t, (1.0f - mid.x) / direction.x);
        if (direction.x < -1e-6f) t = std::min(t, -mid.x / direction.x);
        if (direction.y > 1e-6f) t = std::min(t, (1.0f - mid.y) / direction.y);
        if (direction.y < -1e-6f) t = std::min(t, -mid.y / direction.y);
        rim.push_back(mid + direction * t);
    }
    std::vector<Point> triangles;
    for (std::size_t i = 0; i + 1 < rim.size(); ++i) {
        triangles.push_back(mid);
        triangles.push_back(rim[i]);
        triangles.push_back(rim[i + 1]);
    }
    if (reverse_) {
        for (Point& p : triangles) p.x = 1.0f - p.x;
    }
    return triangles;
}

std::vector<Point> ProgressTimer::shownTriangles() const {
    return type_ == Type::Bar ? barTriangles() : radialTriangles();
}

Vertex ProgressTimer::vertexAt(const Point& unit) const {
    const Quad& q = sprite_->getQuad();
    auto at = [&](float Vertex::*field) {
        // Bilinear blend: along the bottom and top edges by x, then between them by y.
        const float bottom = q.bl.*field + (q.br.*field - q.bl.*field) * unit.x;
        const float top = q.tl.*field + (q.tr.*field - q.tl.*field) * unit.x;
        return bottom + (top - bottom) * unit.y;
    };
    Vertex v;
    v.x = at(&Vertex::x);
    v.y = at(&Vertex::y);
    v.u = at(&Vertex::u);
    v.v = at(&Vertex::v);
    v.color = q.bl.color;
    return v;
}

void ProgressTimer::draw() {
    if (!sprite_ || !sprite_->getTexture()) return;
    vertices_.clear();
    for (const Point& p : shownTriangles()) vertices_.push_back(vertexAt(p));
    if (vertices_.empty()) return;
    Renderer::getInstance()->drawTriangles(vertices_.data(), vertices_.size(), sprite_->getTexture(),
                                           getShaderProgram(), sprite_->getBlendFunc());
}

}  // namespace engine
