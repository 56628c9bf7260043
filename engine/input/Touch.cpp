/*
 * Records where a touch started, was and is in view coordinates, and converts to GL coordinates
 * through the Director on each request.
 */
#include "engine/input/Touch.h"

#include "engine/core/Director.h"

namespace engine {

Touch* Touch::create(int id, float viewX, float viewY) {
    auto* touch = new Touch();
    touch->setTouchInfo(id, viewX, viewY);
    return static_cast<Touch*>(touch->autorelease());
}

void Touch::setTouchInfo(int id, float viewX, float viewY) {
    id_ = id;
    // The first call sets all three points alike, so the delta starts at zero. After (10, 10), a
    // call with (15, 10) leaves previous and start at (10, 10).
    previousPoint_ = started_ ? point_ : Point(viewX, viewY);
    point_ = Point(viewX, viewY);
    if (!started_) {
        startPoint_ = point_;
        started_ = true;
    }
}

Point Touch::getLocation() const {
    return Director::getInstance()->convertToGL(point_);
}

Point Touch::getPreviousLocation() const {
    return Director::getInstance()->convertToGL(previousPoint_);
}

Point Touch::getStartLocation() const {
    return Director::getInstance()->convertToGL(startPoint_);
}

}  // namespace engine
