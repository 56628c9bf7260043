#pragma once

#include <string>

#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"

namespace engine {

// A parent for sprites that all show one texture. The renderer batches consecutive sprites of
// one texture by itself, so this node's part is to hold the texture and refuse children that
// would break the batch (anything but a sprite of its texture).
class SpriteBatchNode : public Node {
public:
    static SpriteBatchNode* create(const std::string& file, unsigned int capacity = 29);
    static SpriteBatchNode* createWithTexture(Texture2D* texture, unsigned int capacity = 29);
    bool initWithTexture(Texture2D* texture, unsigned int capacity);
    std::string description() const override;

    Texture2D* getTexture() const { return texture_.get(); }
    unsigned int getCapacity() const { return capacity_; }
    void addChild(Node* child, int zOrder, int tag) override;
    using Node::addChild;

private:
    RefPtr<Texture2D> texture_;
    unsigned int capacity_ = 0;
};

}  // namespace engine
