#pragma once

#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/input/TargetedTouchDelegate.h"
#include "engine/lua/ScriptFunction.h"
#include "engine/render/Color.h"
#include "engine/render/Vertex.h"
#include "engine/scene/Node.h"
#include "engine/scene/RGBAProtocol.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"

// A resizable panel or button background cut from one image into a 3 x 3 grid by a centre
// rectangle: the corners keep their size, the edges stretch along one axis, the centre along
// both. It can also be a simple tap target that calls a script function.
class MFScale9Sprite : public engine::Node, public engine::TargetedTouchDelegate, public engine::RGBAProtocol {
public:
    static constexpr int kTouchPriority = -130;
    static constexpr unsigned int kSliceCount = 9;

    // Null (and logged) when the image cannot be loaded.
    static MFScale9Sprite* createWithFile(const std::string& path, const engine::Rect& rect,
                                          const engine::Rect& centreRect);
    MFScale9Sprite();
    ~MFScale9Sprite() override;
    virtual bool initWithFile(const std::string& path, const engine::Rect& rect, const engine::Rect& centreRect);
    std::string description() const override;

    void setContentSize(const engine::Size& size) override;
    void sizeToFitCenter(const engine::Size& size);
    engine::Size getCenterContentSize() const;
    engine::Point getCenterPos() const;
    void addChildToCenter(engine::Node* node, const engine::Point& offset);
    void addChildToCenterOrigin(engine::Node* node, const engine::Point& offset);

    // A node that takes no touch stays out of the dispatcher, so panels cost no dispatch.
    void setTouchEnabled(bool enabled);
    bool touchEnabled() const { return touchEnabled_; }
    // The tap function; kept apart from the node's life-event handler.
    void registerScriptHandler(int handler);
    void unregisterScriptHandler();
    int getScriptHandler() const { return tapHandler_.handler(); }
    void setUserData(const std::string& data) { userData_ = data; }
    const std::string& getUserData() const { return userData_; }

    void setOpacity(std::uint8_t opacity) override;
    std::uint8_t getOpacity() const override { return opacity_; }
    void setColor(const engine::Color3B& color) override;
    const engine::Color3B& getColor() const override { return color_; }
    void setOpacityModifyRGB(bool modify) override { opacityModifyRGB_ = modify; }
    bool isOpacityModifyRGB() const override { return opacityModifyRGB_; }
    void setIsOpacityModifyRGB(bool modify) { setOpacityModifyRGB(modify); }
    bool getIsOpacityModifyRGB() const { return isOpacityModifyRGB(); }
    const engine::BlendFunc& getBlendFunc() const { return blend_; }
    void setBlendFunc(const engine::BlendFunc& blend);

    const engine::Rect& getImageRect() const { return imageRect_; }
    engine::SpriteBatchNode* getBatchNode() const { return batchNode_.get(); }
    // The slice with that tag (0 centre ... 8 bottom-left), or null.
    engine::Sprite* getSlice(int tag) const;

    void onEnter() override;
    void onExit() override;
    // The slices go to the renderer as one run of quads, laid out once per change of size,
    // colour or opacity rather than visited as nine nodes every frame.
    void visitChild(engine::Node* child) override;
    void draw() override;

    bool containsTouch(const engine::Touch* touch) const;
    void callScriptHandler();
    bool onTouchBegan(engine::Touch* touch) override;
    void onTouchMoved(engine::Touch* touch) override;
    void onTouchEnded(engine::Touch* touch) override;
    void onTouchCancelled(engine::Touch* touch) override;

private:
    void createSlices(const engine::Rect& centreRect);
    engine::Sprite* addSlice(const engine::Rect& rect, int zOrder, int tag);
    template <typename Apply>
    void forEachSlice(Apply apply);
    void drawSlices();
    void collectSliceQuads();

    engine::Rect imageRect_;
    engine::RefPtr<engine::SpriteBatchNode> batchNode_;
    engine::RefPtr<engine::Sprite> topLeft_, top_, topRight_, left_, centre_, right_, bottomLeft_, bottom_,
        bottomRight_;
    engine::Color3B color_{255, 255, 255};
    std::uint8_t opacity_ = 255;
    bool opacityModifyRGB_ = true;
    engine::BlendFunc blend_{1, 0x303};
    bool touchEnabled_ = false;
    engine::ScriptFunction tapHandler_;
    std::string userData_;
    // The slices' quads in this node's space; rebuilt when sliceQuadsDirty_.
    std::vector<engine::Quad> sliceQuads_;
    bool sliceQuadsDirty_ = true;
};
