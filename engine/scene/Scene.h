#pragma once

#include "engine/scene/Node.h"

namespace engine {

// The root of what the director draws: window-sized, placed by its bottom-left corner.
class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
    std::string description() const override;
};

}  // namespace engine
