/*
 * Cuts one image into nine sprites under a batch node and lays them out again whenever the content
 * size changes. The sprites serve as layout state: drawing collects their transformed quads into a
 * cached list, which is rebuilt only when marked dirty, and sends it to the renderer in one call.
 * Initialisation must create the slices before the first real layout, since sizing without them
 * only stores the size. Touch handling is separate: the node joins the dispatcher only while it is
 * running and enabled, and a touch released inside it calls the script handler.
 */
#include "mflib/MFScale9Sprite.h"

#include <algorithm>
#include <cstdio>

#include "engine/input/TouchDispatcher.h"
#include "engine/render/Renderer.h"
#include "mflib/MFLog.h"

using engine::Point;
using engine::Rect;
using engine::Size;
using engine::Sprite;

namespace {

// getSlice looks slices up by these values, so changing their order changes what a caller's number
// selects.
enum SliceTag { kCentre, kTop, kLeft, kRight, kBottom, kTopRight, kTopLeft, kBottomRight, kBottomLeft };

// The centre rectangle kept inside the image, so no slice has a negative size.
Rect clampedCentre(const Rect& centre, const Rect& image) {
    // The origin is clamped first and the size is then cut to the room left. In an image spanning
    // x 0 to 30, a centre at x 20 with width 15 keeps x 20 and gets width 10.
    const float x = std::min(std::max(centre.origin.x, image.getMinX()), image.getMaxX());
    const float y = std::min(std::max(centre.origin.y, image.getMinY()), image.getMaxY());
    const float width = std::min(std::max(centre.size.width, 0.0f), image.getMaxX() - x);
    const float height = std::min(std::max(centre.size.height, 0.0f), image.getMaxY() - y);
    return Rect(x, y, width, height);
}

float stretch(float length, float unscaled) {
    // A centre of zero width or height cannot be stretched; scale 0 avoids dividing by zero.
    return unscaled > 0 ? length / unscaled : 0.0f;
}

}  // namespace

MFScale9Sprite* MFScale9Sprite::createWithFile(const std::string& path, const Rect& rect, const Rect& centreRect) {
    auto* sprite = new MFScale9Sprite();
    if (!sprite->initWithFile(path, rect, centreRect)) {
        MFLog(kLogError, __FILE__, __LINE__, "Failed to initialize MFScale9Sprite at path: %s", path.c_str());
        // Drops the reference from `new`, since the failed sprite was never autoreleased.
        sprite->release();
        return nullptr;
    }
    return static_cast<MFScale9Sprite*>(sprite->autorelease());
}

MFScale9Sprite::MFScale9Sprite() = default;

MFScale9Sprite::~MFScale9Sprite() {
    engine::TouchDispatcher::getInstance()->removeDelegate(this);
}

bool MFScale9Sprite::initWithFile(const std::string& path, const Rect& rect, const Rect& centreRect) {
    opacityModifyRGB_ = true;
    setAnchorPoint(Point(0.5f, 0.5f));
    imageRect_ = rect;
    batchNode_ = engine::SpriteBatchNode::create(path, kSliceCount);
    if (!batchNode_) return false;
    // The slices must exist before setContentSize, which returns early without a centre and would
    // leave them unplaced.
    createSlices(clampedCentre(centreRect, rect));
    setContentSize(rect.size);
    addChild(batchNode_.get());
    return true;
}

Sprite* MFScale9Sprite::addSlice(const Rect& rect, int zOrder, int tag) {
    Sprite* slice = Sprite::createWithTexture(batchNode_->getTexture(), rect);
    batchNode_->addChild(slice, zOrder, tag);
    return slice;
}

void MFScale9Sprite::createSlices(const Rect& c) {
    const Rect& r = imageRect_;
    // The right and bottom slices take what the others leave. For an image at x 10 of width 30 and
    // a centre at x 20 of width 8, the left is 10 wide and the right is 30 - (10 + 8) = 12,
    // starting at x 28.
    const float rightWidth = r.size.width - (c.origin.x - r.origin.x + c.size.width);
    const float bottomHeight = r.size.height - (c.origin.y - r.origin.y + c.size.height);
    const float leftWidth = c.origin.x - r.origin.x;
    const float topHeight = c.origin.y - r.origin.y;
    const float rightX = c.origin.x + c.size.width;
    const float bottomY = c.origin.y + c.size.height;
    // The z orders put the edges above the centre and the corners above both.
    centre_ = addSlice(c, 0, kCentre);
    top_ = addSlice(Rect(c.origin.x, r.origin.y, c.size.width, topHeight), 1, kTop);
    bottom_ = addSlice(Rect(c.origin.x, bottomY, c.size.width, bottomHeight), 1, kBottom);
    left_ = addSlice(Rect(r.origin.x, c.origin.y, leftWidth, c.size.height), 1, kLeft);
    right_ = addSlice(Rect(rightX, c.origin.y, rightWidth, c.size.height), 1, kRight);
    topLeft_ = addSlice(Rect(r.origin.x, r.origin.y, leftWidth, topHeight), 2, kTopLeft);
    topRight_ = addSlice(Rect(rightX, r.origin.y, rightWidth, topHeight), 2, kTopRight);
    bottomLeft_ = addSlice(Rect(r.origin.x, bottomY, leftWidth, bottomHeight), 2, kBottomLeft);
    bottomRight_ = addSlice(Rect(rightX, bottomY, rightWidth, bottomHeight), 2, kBottomRight);
}

std::string MFScale9Sprite::description() const {
    char text[48];
    std::snprintf(text, sizeof text, "<MFScale9Sprite | Tag = %d>", tag_);
    return text;
}

Sprite* MFScale9Sprite::getSlice(int tag) const {
    return batchNode_ ? dynamic_cast<Sprite*>(batchNode_->getChildByTag(tag)) : nullptr;
}

void MFScale9Sprite::setContentSize(const Size& size) {
    Node::setContentSize(size);
    sliceQuadsDirty_ = true;
    // No slices yet: the base class has stored the size and there is nothing to lay out.
    if (!centre_) return;
    const Size& tl = topLeft_->getContentSize();
    const Size& tr = topRight_->getContentSize();
    const Size& bl = bottomLeft_->getContentSize();
    const Size& br = bottomRight_->getContentSize();
    const Size& c = centre_->getContentSize();
    // Smaller than the corners: the centre vanishes rather than turning inside out.
    const float sw = std::max(0.0f, size.width - tl.width - tr.width);
    const float sh = std::max(0.0f, size.height - tl.height - br.height);
    // The scales make the centre fill what the corners leave. At width 100 with corners 10 wide
    // and a centre 20 wide, sw is 80 and hs is 4; hw is then 40, and the top left corner sits at
    // 50 - 40 - 5 = 5, covering 0 to 10.
    const float hs = stretch(sw, c.width);
    const float vs = stretch(sh, c.height);
    centre_->setScaleX(hs);
    centre_->setScaleY(vs);
    const float hw = hs * c.width * 0.5f;
    const float hh = vs * c.height * 0.5f;
    const float cx = size.width * 0.5f;
    const float cy = size.height * 0.5f;
    topLeft_->setPosition(Point(cx - hw - tl.width * 0.5f, cy + hh + tl.height * 0.5f));
    topRight_->setPosition(Point(cx + hw + tr.width * 0.5f, cy + hh + tr.height * 0.5f));
    bottomLeft_->setPosition(Point(cx - hw - bl.width * 0.5f, cy - hh - bl.height * 0.5f));
    bottomRight_->setPosition(Point(cx + hw + br.width * 0.5f, cy - hh - br.height * 0.5f));
    // Edges take just one of the two scales, so their thickness keeps the image's size.
    top_->setScaleX(hs);
    top_->setPosition(Point(cx, cy + hh + tl.height * 0.5f));
    bottom_->setScaleX(hs);
    bottom_->setPosition(Point(cx, cy - hh - bl.height * 0.5f));
    left_->setScaleY(vs);
    left_->setPosition(Point(cx - hw - tl.width * 0.5f, cy));
    right_->setScaleY(vs);
    right_->setPosition(Point(cx + hw + tr.width * 0.5f, cy));
    centre_->setPosition(Point(cx, cy));
}

void MFScale9Sprite::sizeToFitCenter(const Size& size) {
    if (!centre_) return;
    const Size& c = centre_->getContentSize();
    // The argument is the room wanted in the centre, not the outer size, and the centre is never
    // shrunk below its image size. With a centre 20 wide and corners of 10, asking for 50 gives 70
    // overall, and asking for 5 gives 40.
    Size fitted(std::max(size.width, c.width), std::max(size.height, c.height));
    fitted.width += topLeft_->getContentSize().width + topRight_->getContentSize().width;
    fitted.height += topLeft_->getContentSize().height + bottomRight_->getContentSize().height;
    setContentSize(fitted);
}

Size MFScale9Sprite::getCenterContentSize() const {
    if (!centre_) return Size();
    const Size& c = centre_->getContentSize();
    return Size(c.width * centre_->getScaleX(), c.height * centre_->getScaleY());
}

Point MFScale9Sprite::getCenterPos() const {
    return Point(contentSize_.width * 0.5f, contentSize_.height * 0.5f);
}

void MFScale9Sprite::addChildToCenter(Node* node, const Point& offset) {
    if (!node) return;
    node->setAnchorPoint(Point(0.5f, 0.5f));
    addChild(node);
    // The position comes from the size at this moment; the layout in setContentSize moves only the
    // slices, so size the panel first.
    node->setPosition(Point(offset.x + contentSize_.width * 0.5f, offset.y + contentSize_.height * 0.5f));
}

void MFScale9Sprite::addChildToCenterOrigin(Node* node, const Point& offset) {
    if (!node) return;
    addChild(node);
    // The offset counts from the inner edge of the bottom left corner, or from the node's origin
    // before slices exist. The node's anchor point is left as it is.
    const Size corner = bottomLeft_ ? bottomLeft_->getContentSize() : Size();
    node->setPosition(Point(corner.width + offset.x, corner.height + offset.y));
}

template <typename Apply>
void MFScale9Sprite::forEachSlice(Apply apply) {
    for (Sprite* slice : {centre_.get(), top_.get(), bottom_.get(), left_.get(), right_.get(), topLeft_.get(),
                          topRight_.get(), bottomLeft_.get(), bottomRight_.get()}) {
        // Null slices are skipped, so colour, opacity and blending may be set before
        // initialisation.
        if (slice) apply(slice);
    }
}

void MFScale9Sprite::setOpacity(std::uint8_t opacity) {
    opacity_ = opacity;
    // The cached quads still carry the old opacity, so they must be collected again.
    sliceQuadsDirty_ = true;
    forEachSlice([opacity](Sprite* slice) { slice->setOpacity(opacity); });
}

void MFScale9Sprite::setColor(const engine::Color3B& color) {
    color_ = color;
    sliceQuadsDirty_ = true;
    forEachSlice([&color](Sprite* slice) { slice->setColor(color); });
}

void MFScale9Sprite::setBlendFunc(const engine::BlendFunc& blend) {
    blend_ = blend;
    // The cache stays valid here, because drawSlices passes blend_ along with each draw.
    forEachSlice([&blend](Sprite* slice) { slice->setBlendFunc(blend); });
}

void MFScale9Sprite::registerScriptHandler(int handler) {
    tapHandler_ = engine::ScriptFunction(handler);
}

void MFScale9Sprite::unregisterScriptHandler() {
    tapHandler_.reset();
}

void MFScale9Sprite::setTouchEnabled(bool enabled) {
    if (enabled == touchEnabled_) return;
    touchEnabled_ = enabled;
    // Off stage only the flag changes; onEnter reads it and registers then.
    if (!isRunning()) return;
    if (enabled) {
        engine::TouchDispatcher::getInstance()->addTargetedDelegate(this, kTouchPriority, true);
    } else {
        engine::TouchDispatcher::getInstance()->removeDelegate(this);
    }
}

void MFScale9Sprite::onEnter() {
    if (touchEnabled_) engine::TouchDispatcher::getInstance()->addTargetedDelegate(this, kTouchPriority, true);
    Node::onEnter();
}

void MFScale9Sprite::onExit() {
    // Removal does not depend on the flag, so the dispatcher keeps no entry for a node that has
    // left the stage.
    engine::TouchDispatcher::getInstance()->removeDelegate(this);
    Node::onExit();
}

void MFScale9Sprite::visitChild(engine::Node* child) {
    // The batch child is drawn from the cached quads in place of its own visit; other children are
    // visited as usual.
    if (child == batchNode_.get()) {
        drawSlices();
    } else {
        child->visit();
    }
}

void MFScale9Sprite::collectSliceQuads() {
    sliceQuads_.clear();
    // Quads are drawn in list order, so the children must be sorted before they are collected.
    batchNode_->sortAllChildren();
    const engine::AffineTransform toNode = batchNode_->nodeToParentTransform();
    for (const auto& child : batchNode_->children()) {
        auto* slice = dynamic_cast<Sprite*>(child.get());
        if (!slice || !slice->isVisible()) continue;
        // Maps slice space through the batch node into this node's space, which lets the cache
        // survive movement of the panel itself.
        const engine::AffineTransform transform = toNode * slice->nodeToParentTransform();
        // This is a copy, so moving its corners leaves the sprite's own quad untouched.
        engine::Quad quad = slice->getQuad();
        for (engine::Vertex* corner : {&quad.bl, &quad.br, &quad.tl, &quad.tr}) {
            const Point p = transform.apply(Point(corner->x, corner->y));
            corner->x = p.x;
            corner->y = p.y;
        }
        sliceQuads_.push_back(quad);
    }
    sliceQuadsDirty_ = false;
}

void MFScale9Sprite::drawSlices() {
    if (!batchNode_->isVisible() || !centre_) return;
    engine::Renderer* renderer = engine::Renderer::getInstance();
    // Pages beside the screen hold many panels; nine quads each are not worth transforming.
    if (!renderer->isRectOnTarget(Rect(0, 0, contentSize_.width, contentSize_.height))) return;
    // Rebuilding comes after the visibility checks: a hidden or off-target panel stays dirty until
    // it is next drawn, and several changes in between cost one rebuild.
    if (sliceQuadsDirty_) collectSliceQuads();
    renderer->drawQuads(sliceQuads_.data(), sliceQuads_.size(), batchNode_->getTexture(), centre_->getShaderProgram(),
                        blend_);
}

void MFScale9Sprite::draw() {
    // The slices are drawn once, as the batch child's; drawing the batch here as well would
    // lay every slice twice and double a translucent panel's alpha.
}

bool MFScale9Sprite::containsTouch(const engine::Touch* touch) const {
    // Testing in node space makes the rectangle start at 0, 0 whatever the node's position.
    const Point local = convertTouchToNodeSpace(touch);
    return Rect(0, 0, contentSize_.width, contentSize_.height).containsPoint(local);
}

void MFScale9Sprite::callScriptHandler() {
    if (!tapHandler_) return;
    // The script may take the button off the screen while it runs.
    engine::RefPtr<MFScale9Sprite> keep(this);
    tapHandler_.call();
}

bool MFScale9Sprite::onTouchBegan(engine::Touch* touch) {
    return touchEnabled_ && containsTouch(touch);
}

void MFScale9Sprite::onTouchMoved(engine::Touch*) {}

void MFScale9Sprite::onTouchEnded(engine::Touch* touch) {
    // A tap needs its release inside as well; a touch that began here but ended outside calls
    // nothing.
    if (containsTouch(touch)) callScriptHandler();
}

void MFScale9Sprite::onTouchCancelled(engine::Touch*) {
    // A cancelled touch was taken by someone else (a slide of the page): no tap.
}
