/*
 * Draws the running scene into a texture and blurs it in two further passes, each rendering a
 * sprite of the previous result through a one-directional shader. All of it happens inside init,
 * in a fixed order, since each pass reads what the one before has drawn. Only the last texture
 * becomes a child and is drawn later; the others are intermediate results held by the node.
 */
#include "mflib/MFBlurScene.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Director.h"
#include "engine/scene/Scene.h"
#include "mflib/MFShaderUtils.h"

namespace {

constexpr const char* kSlowBlurShaderFile = "shaders/blur_slow_16.fsh";
constexpr float kReduction = 0.25f;
// The weights' exponent and normalisation, as single-precision values.
constexpr float kGaussianExponent = 4.4999995f;
constexpr float kGaussianNormalisation = 0.8355428f;

}  // namespace

MFBlurScene* MFBlurScene::create() {
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    auto* scene = new MFBlurScene();
    if (!scene->init(window.width, window.height)) {
        scene->release();
        return nullptr;
    }
    return static_cast<MFBlurScene*>(scene->autorelease());
}

// A null node, as when no scene is running, draws nothing between begin and end.
void MFBlurScene::renderInto(engine::RenderTexture* target, engine::Node* node) {
    target->begin();
    if (node) node->visit();
    target->end();
}

bool MFBlurScene::init(float width, float height) {
    if (!engine::Node::init()) return false;
    // Truncated to whole pixels: 1136 by 640 becomes 284 by 160. A side below 4 ends as 0, and
    // init refuses it before any texture is made.
    const int reducedWidth = static_cast<int>(width * kReduction);
    const int reducedHeight = static_cast<int>(height * kReduction);
    if (reducedWidth <= 0 || reducedHeight <= 0) return false;

    snapshotTexture_ = engine::RenderTexture::create(static_cast<int>(width), static_cast<int>(height));
    if (!snapshotTexture_) return false;
    renderInto(snapshotTexture_.get(), engine::Director::getInstance()->getRunningScene());
    snapshotSprite_ = snapshotTexture_->getSprite();

    engine::Texture2D* snapshot = snapshotSprite_->getTexture();
    // The size of one texel in texture coordinates, taken from the texture's real pixel count,
    // which can differ from the window size in points.
    const engine::Size pixel(1.0f / static_cast<float>(snapshot->getPixelsWide()),
                             1.0f / static_cast<float>(snapshot->getPixelsHigh()));
    float weights[kBlurRadius];
    calculateGaussianWeights(kBlurRadius, weights);
    // An eighth of the window is half of the reduced size, so this is the centre of the
    // quarter-size targets: 1136 * 0.125 = 142, half of 284.
    const engine::Point position(width * 0.125f, height * 0.125f);

    // The scale takes effect when the sprite is drawn into the next target, so reduction and
    // horizontal blur happen in the same draw.
    snapshotSprite_->setScale(kReduction);
    snapshotSprite_->setPosition(position);
    // A render texture's image is upside down when drawn as a sprite, so both passes flip their
    // source.
    snapshotSprite_->setFlipY(true);
    engine::GLProgram* horizontal = getSlowBlurShader(pixel, engine::Point(1, 0), kBlurRadius, weights);
    if (!horizontal) return false;
    snapshotSprite_->setShaderProgram(horizontal);

    horizontalTexture_ = engine::RenderTexture::create(reducedWidth, reducedHeight);
    if (!horizontalTexture_) return false;
    renderInto(horizontalTexture_.get(), snapshotSprite_.get());

    // Needs no scale, as its texture already has the reduced size.
    horizontalSprite_ = engine::Sprite::createWithTexture(horizontalTexture_->getTexture());
    horizontalSprite_->setPosition(position);
    horizontalSprite_->setFlipY(true);
    // The step stays the full-size texel, as for the horizontal pass.
    engine::GLProgram* vertical = getSlowBlurShader(pixel, engine::Point(0, 1), kBlurRadius, weights);
    if (!vertical) return false;
    horizontalSprite_->setShaderProgram(vertical);

    blurredTexture_ = engine::RenderTexture::create(reducedWidth, reducedHeight);
    if (!blurredTexture_) return false;
    renderInto(blurredTexture_.get(), horizontalSprite_.get());
    // Undoes the reduction: 284 * 4 gives 1136 again.
    blurredTexture_->setScale(1.0f / kReduction);
    blurredTexture_->setPosition(engine::Point(0, 0));
    addChild(blurredTexture_.get());
    return true;
}

// The centre weight is whatever the side weights leave of 1, so the sum holds for each n, apart
// from rounding. For n = 2, x is 1 and out[1] = exp(-4.5) / (2 * 0.8355428), about 0.0066, which
// leaves about 0.9867 in out[0]. With n = 1 the loop does not run, so n - 1 is never a zero
// divisor.
void MFBlurScene::calculateGaussianWeights(int n, float* out) {
    if (n <= 0 || !out) return;
    out[0] = 1.0f;
    for (int i = 1; i < n; ++i) {
        const float x = static_cast<float>(i) / static_cast<float>(n - 1);
        out[i] = std::exp(-kGaussianExponent * x * x) / (static_cast<float>(n) * kGaussianNormalisation);
        out[0] -= 2.0f * out[i];
    }
}

engine::GLProgram* MFBlurScene::getSlowBlurShader(const engine::Size& pixelSize, const engine::Point& direction,
                                                  int radius, const float* weights) {
    engine::GLProgram* program = engine::GLProgram::createWithFragmentFilename(kSlowBlurShaderFile);
    // Linking comes first because uniforms have locations only in a linked program.
    if (!program || !MFShaderUtils::linkProgram(program)) return nullptr;
    program->setUniform2f("pixelSize", pixelSize.width, pixelSize.height);
    program->setUniform2f("direction", direction.x, direction.y);
    program->setUniform1i("radius", radius);
    // The caller's array must hold at least radius values. Without weights the uniform is left
    // unset.
    if (weights && radius > 0) program->setUniform1fv("weights", weights, radius);
    return program;
}

std::string MFBlurScene::description() const {
    char text[48];
    std::snprintf(text, sizeof text, "<MFBlurScene | Tag = %d>", getTag());
    return text;
}
