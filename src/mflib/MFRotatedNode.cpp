#include "mflib/MFRotatedNode.h"

#include <cstdio>

#include "engine/core/Director.h"
#include "engine/render/Renderer.h"

namespace {

// The tilted plane is lifted towards the eye, so the tilt turns about a point in front of it.
constexpr float kLift = 100.0f;

}  // namespace

MFRotatedNode* MFRotatedNode::create() {
    auto* node = new MFRotatedNode();
    if (!node->init()) {
        node->release();
        return nullptr;
    }
    return static_cast<MFRotatedNode*>(node->autorelease());
}

void MFRotatedNode::setZRotation(float degrees) {
    zRotation_ = degrees;
}

float MFRotatedNode::getZRotation() {
    return zRotation_;
}

// The tilt, the perspective and the depth writes apply to this subtree only: what is drawn
// after it is flat again.
void MFRotatedNode::visit() {
    if (!isVisible()) return;
    engine::Renderer* renderer = engine::Renderer::getInstance();
    engine::Director* director = engine::Director::getInstance();
    const engine::Size window = director->getWinSize();
    const float eyeDistance = director->getZEye();
    const bool depthWrite = renderer->isDepthWriteEnabled();
    renderer->setDepthWrite(false);
    // Without a window there is no eye to see from; the tilt alone is drawn.
    const engine::Mat4 perspective = eyeDistance > 0 ? engine::Mat4::perspectiveFromEye(window.width / 2,
                                                                                        window.height / 2, eyeDistance)
                                                     : engine::Mat4::identity();
    renderer->pushProjection(renderer->getProjection() * perspective);
    renderer->pushMatrix();
    renderer->multiplyMatrix(engine::Mat4::translation(0, 0, kLift) * engine::Mat4::rotationX(zRotation_));
    engine::Node::visit();
    renderer->popMatrix();
    renderer->popProjection();
    renderer->setDepthWrite(depthWrite);
}

std::string MFRotatedNode::description() const {
    char text[48];
    std::snprintf(text, sizeof text, "<MFRotatedNode | Tag = %d>", getTag());
    return text;
}
