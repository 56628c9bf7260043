#pragma once

#include <vector>

#include "engine/render/Vertex.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

namespace engine {

// Shows part of a sprite by a percentage: a bar that grows from the midpoint along the axes
// whose change rate is 1, or a radial sweep clockwise from twelve o'clock around the midpoint
// (counter-clockwise when reversed). Midpoint and rates count in the sprite's unit square.
class ProgressTimer : public Node {
public:
    enum class Type { Radial, Bar };

    static ProgressTimer* create(Sprite* sprite);
    bool initWithSprite(Sprite* sprite);
    std::string description() const override;

    void setType(Type type) { type_ = type; }
    Type getType() const { return type_; }
    // Clamped to 0 ... 100.
    void setPercentage(float percentage);
    float getPercentage() const { return percentage_; }
    void setMidpoint(const Point& midpoint);
    const Point& getMidpoint() const { return midpoint_; }
    void setBarChangeRate(const Point& rate) { barChangeRate_ = rate; }
    const Point& getBarChangeRate() const { return barChangeRate_; }
    void setReverseDirection(bool reverse) { reverse_ = reverse; }
    bool isReverseDirection() const { return reverse_; }
    void setSprite(Sprite* sprite);
    Sprite* getSprite() const { return sprite_.get(); }

    // The shown area as a list of triangles, in the unit square of the sprite.
    std::vector<Point> shownTriangles() const;
    void draw() override;

private:
    std::vector<Point> barTriangles() const;
    std::vector<Point> radialTriangles() const;
    Vertex vertexAt(const Point& unit) const;

    RefPtr<Sprite> sprite_;
    Type type_ = Type::Radial;
    float percentage_ = 0.0f;
    Point midpoint_{0.5f, 0.5f};
    Point barChangeRate_{1.0f, 1.0f};
    bool reverse_ = false;
    std::vector<Vertex> vertices_;
};

}  // namespace engine
