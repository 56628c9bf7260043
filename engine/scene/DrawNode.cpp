/*
 * Collects shapes as plain triangles in one vertex list and sends the whole list to the renderer
 * in draw(). The texture coordinates carry no image position: they give the distance from a
 * shape's centre or middle line, from which the shader cuts round edges. Polygons draw their
 * borders as segments, and a segment without length becomes a dot. The list stays between frames,
 * so shapes are added once and drawn until clear().
 */
#include "engine/scene/DrawNode.h"

#include <cstdio>

#include "engine/render/Renderer.h"
#include "engine/render/ShaderCache.h"

namespace engine {

namespace {
Color4B premultiplied(const Color4F& c) {
    // Colour is scaled by alpha before the change to bytes, to match the premultiplied blend: red
    // 1 at alpha 0.5 becomes (0.5, 0, 0, 0.5).
    return Color4F(c.r * c.a, c.g * c.a, c.b * c.a, c.a).toBytes();
}
}  // namespace

DrawNode* DrawNode::create() {
    auto* node = new DrawNode();
    node->init();
    return static_cast<DrawNode*>(node->autorelease());
}

bool DrawNode::init() {
    setShaderProgram(ShaderCache::getInstance()->programForKey(ShaderCache::kPositionLengthTextureColor));
    return true;
}

std::string DrawNode::description() const {
    char text[48];
    std::snprintf(text, sizeof text, "<DrawNode | Tag = %d>", tag_);
    return text;
}

void DrawNode::addVertex(const Point& p, const Color4B& color, float u, float v) {
    Vertex vertex;
    vertex.x = p.x;
    vertex.y = p.y;
    vertex.color = color;
    vertex.u = u;
    vertex.v = v;
    vertices_.push_back(vertex);
}

void DrawNode::drawDot(const Point& position, float radius, const Color4F& color) {
    // A square whose texture coordinates run from -1 to 1: the shader keeps the inner circle.
    const Color4B c = premultiplied(color);
    const Point a(position.x - radius, position.y - radius), b(position.x + radius, position.y - radius);
    const Point d(position.x - radius, position.y + radius), e(position.x + radius, position.y + radius);
    // Two triangles make the square and share the diagonal from b to d, so those two corners are
    // added twice.
    addVertex(a, c, -1, -1);
    addVertex(b, c, 1, -1);
    addVertex(d, c, -1, 1);
    addVertex(d, c, -1, 1);
    addVertex(b, c, 1, -1);
    addVertex(e, c, 1, 1);
}

void DrawNode::drawSegment(const Point& from, const Point& to, float radius, const Color4F& color) {
    const Point direction = (to - from).normalized();
    // A zero direction gives no side vector to build a body from, so only the round dot is left.
    if (direction == Point()) {
        drawDot(from, radius, color);
        return;
    }
    const Color4B c = premultiplied(color);
    // n reaches half the width to the side and t one radius along the line. From (0, 0) to (10, 0)
    // with radius 2, the body is 4 wide and the caps stretch the shape from x = -2 to x = 12.
    const Point n = direction.perpendicular() * radius;
    const Point t = direction * radius;
    // The body: texture u across the segment, so the full width is kept.
    const Point a = from + n, b = from - n, d = to + n, e = to - n;
    addVertex(a, c, 0, 1);
    addVertex(b, c, 0, -1);
    addVertex(d, c, 0, 1);
    addVertex(d, c, 0, 1);
    addVertex(b, c, 0, -1);
    addVertex(e, c, 0, -1);
    // Round ends: half-discs beyond each end.
    const Point startCap[4] = {from - t + n, from - t - n, from + n, from - n};
    // In the caps u goes from 0 at the body to -1 or 1 at the outer edge, so each rectangle covers
    // half of the unit circle and joins the body without a seam.
    addVertex(startCap[0], c, -1, 1);
    addVertex(startCap[1], c, -1, -1);
    addVertex(startCap[2], c, 0, 1);
    addVertex(startCap[2], c, 0, 1);
    addVertex(startCap[1], c, -1, -1);
    addVertex(startCap[3], c, 0, -1);
    const Point endCap[4] = {to + n, to - n, to + t + n, to + t - n};
    addVertex(endCap[0], c, 0, 1);
    addVertex(endCap[1], c, 0, -1);
    addVertex(endCap[2], c, 1, 1);
    addVertex(endCap[2], c, 1, 1);
    addVertex(endCap[1], c, 0, -1);
    addVertex(endCap[3], c, 1, -1);
}

void DrawNode::drawPolygon(const Point* points, unsigned int count, const Color4F& fill, float borderWidth,
                           const Color4F& border) {
    if (!points || count < 3) return;
    const Color4B c = premultiplied(fill);
    // The triangles fan out from the first point: five points give i = 1 to 3, so three triangles
    // and nine vertices. A fan fills only convex outlines correctly.
    for (unsigned int i = 1; i + 1 < count; ++i) {
        // Coordinates of 0 put every point at the centre of the circle, so nothing of the fill is
        // cut away.
        addVertex(points[0], c, 0, 0);
        addVertex(points[i], c, 0, 0);
        addVertex(points[i + 1], c, 0, 0);
    }
    if (borderWidth <= 0.0f) return;
    // The modulo closes the outline: with four points the last edge runs from 3 back to 0. The
    // width is passed as a radius, so the border reaches that far to both sides of the edge.
    for (unsigned int i = 0; i < count; ++i) drawSegment(points[i], points[(i + 1) % count], borderWidth, border);
}

void DrawNode::clear() {
    vertices_.clear();
}

void DrawNode::draw() {
    if (vertices_.empty()) return;
    Renderer::getInstance()->drawTriangles(vertices_.data(), vertices_.size(), nullptr, getShaderProgram(), blend_);
}

}  // namespace engine
