#pragma once

#include <string>

#include "engine/scene/Node.h"

// A node whose subtree is drawn tilted about the x axis, in perspective, as a table seen at an
// angle.
class MFRotatedNode : public engine::Node {
public:
    static MFRotatedNode* create();

    virtual void setZRotation(float degrees);
    virtual float getZRotation();

    void visit() override;
    std::string description() const override;

private:
    float zRotation_ = 0.0f;
};
