#pragma once

#include <string>

#include "engine/render/GLProgram.h"
#include "engine/scene/Node.h"

// The application's fragment shaders in the engine's shader cache, and programs applied to
// whole node trees.
class MFShaderUtils {
public:
    static constexpr const char* kBlurSlowKey = "MFShaderBlurSlow";
    static constexpr const char* kDimmedKey = "MFShaderDimmed";

    // At start-up, once a context is current.
    static void loadShaders();
    // vertexFile null: the engine's built-in position-texture-colour vertex shader. A program
    // that cannot be read or built is logged and not cached; false then.
    static bool createAndCacheShader(const char* vertexFile, const char* fragmentFile, const char* key);
    static void applyShader(engine::Node* node, const char* key);
    // A program of its own for this tree, not cached.
    static void applyShaderVertex(engine::Node* node, const char* vertexFile, const char* fragmentFile);
    static void resetShaders(engine::Node* node);
    static void applyShaderRecursively(engine::Node* node, engine::GLProgram* program);
    // The three attributes bound, linked, the uniforms looked up; false when building failed.
    static bool linkProgram(engine::GLProgram* program);
};
