/*
 * Creates a node bound to one texture and guards its children by it: addChild passes a child on to
 * Node::addChild only when it is a Sprite holding that same texture.
 */
#include "engine/scene/SpriteBatchNode.h"

#include <cstdio>

#include "engine/base/Log.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Sprite.h"

namespace engine {

SpriteBatchNode* SpriteBatchNode::create(const std::string& file, unsigned int capacity) {
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    return texture ? createWithTexture(texture, capacity) : nullptr;
}

SpriteBatchNode* SpriteBatchNode::createWithTexture(Texture2D* texture, unsigned int capacity) {
    auto* batch = new SpriteBatchNode();
    if (!batch->initWithTexture(texture, capacity)) {
        batch->release();
        return nullptr;
    }
    return static_cast<SpriteBatchNode*>(batch->autorelease());
}

// The capacity is just recorded; nothing here reserves space or limits the number of children by
// it.
bool SpriteBatchNode::initWithTexture(Texture2D* texture, unsigned int capacity) {
    if (!texture) return false;
    texture_ = texture;
    capacity_ = capacity;
    return true;
}

std::string SpriteBatchNode::description() const {
    char text[48];
    std::snprintf(text, sizeof text, "<SpriteBatchNode | Tag = %d>", tag_);
    return text;
}

void SpriteBatchNode::addChild(Node* child, int zOrder, int tag) {
    auto* sprite = dynamic_cast<Sprite*>(child);
    // Textures are compared by pointer and only at this moment. A refused child is logged and
    // never reaches Node::addChild, so it gets no parent.
    if (!sprite || sprite->getTexture() != texture_.get()) {
        log(LogSeverity::Error, "SpriteBatchNode takes only sprites of its own texture");
        return;
    }
    Node::addChild(child, zOrder, tag);
}

}  // namespace engine
