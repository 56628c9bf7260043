#pragma once

#include "engine/base/RefPtr.h"
#include "engine/render/GLProgram.h"
#include "engine/scene/Node.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"

// A Gaussian-blurred snapshot of the running scene, for backgrounds behind dialogs. The scene
// is drawn at a quarter of its size, blurred horizontally and then vertically, and shown four
// times as large. It is taken once and does not follow the scene afterwards.
class MFBlurScene : public engine::Node {
public:
    static constexpr int kBlurRadius = 16;

    // The size of the window; null when the snapshot cannot be made.
    static MFBlurScene* create();
    virtual bool init(float width, float height);

    // n weights of which the first is the centre's and the others count on both sides, so
    // out[0] + 2 * (out[1] + ... + out[n - 1]) is 1.
    static void calculateGaussianWeights(int n, float* out);
    // A new program of the slow blur with its uniforms set; null when it cannot be built.
    static engine::GLProgram* getSlowBlurShader(const engine::Size& pixelSize, const engine::Point& direction,
                                                int radius, const float* weights);

    std::string description() const override;

private:
    using engine::Node::init;
    static void renderInto(engine::RenderTexture* target, engine::Node* node);

    engine::RefPtr<engine::RenderTexture> snapshotTexture_;
    engine::RefPtr<engine::Sprite> snapshotSprite_;
    engine::RefPtr<engine::RenderTexture> horizontalTexture_;
    engine::RefPtr<engine::Sprite> horizontalSprite_;
    engine::RefPtr<engine::RenderTexture> blurredTexture_;
};
