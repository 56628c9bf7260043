#pragma once

#include "engine/base/Ref.h"
#include "engine/render/Geometry.h"

namespace engine {

// One finger on the screen. Locations are kept in view coordinates (design points, origin
// top-left, y down) and answered in GL coordinates (origin bottom-left, y up) as well.
class Touch : public Ref {
public:
    static Touch* create(int id, float viewX, float viewY);

    int getID() const { return id_; }
    // Moves the touch; the previous location is remembered.
    void setTouchInfo(int id, float viewX, float viewY);

    Point getLocationInView() const { return point_; }
    Point getPreviousLocationInView() const { return previousPoint_; }
    Point getStartLocationInView() const { return startPoint_; }
    Point getLocation() const;
    Point getPreviousLocation() const;
    Point getStartLocation() const;
    // GL-space movement since the previous location.
    Point getDelta() const { return getLocation() - getPreviousLocation(); }

private:
    int id_ = 0;
    bool started_ = false;
    Point point_;
    Point previousPoint_;
    Point startPoint_;
};

}  // namespace engine
