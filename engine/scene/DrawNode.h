#pragma once

#include <vector>

#include "engine/render/Color.h"
#include "engine/render/Vertex.h"
#include "engine/scene/Node.h"

namespace engine {

// Keeps a list of filled shapes (round dots, segments with round ends, polygons with an
// optional border) and draws them all in one call with the position-length-texture-colour
// program. Colours are 0 to 1 and drawn premultiplied.
class DrawNode : public Node {
public:
    static DrawNode* create();
    bool init() override;
    std::string description() const override;

    void drawDot(const Point& position, float radius, const Color4F& color);
    void drawSegment(const Point& from, const Point& to, float radius, const Color4F& color);
    // Convex polygons; a border of width 0 is not drawn.
    void drawPolygon(const Point* vertices, unsigned int count, const Color4F& fill, float borderWidth,
                     const Color4F& border);
    void clear();
    std::size_t vertexCount() const { return vertices_.size(); }
    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
    const BlendFunc& getBlendFunc() const { return blend_; }

    void draw() override;

private:
    void addVertex(const Point& p, const Color4B& color, float u, float v);

    std::vector<Vertex> vertices_;
    BlendFunc blend_ = BlendFunc::premultiplied();
};

}  // namespace engine
