/*
 * Builds shader programs from files and puts them on node trees. Reading and linking are shared by
 * two paths: one stores the program in the shader cache under a key, for applyShader to find
 * later, and the other applies it directly. A program is fetched or built completely before the
 * first node is touched, so a failure there leaves the tree as it was.
 */
#include "mflib/MFShaderUtils.h"

#include "engine/render/ShaderCache.h"
#include "mflib/MFLog.h"

namespace {

// Null without a fragment file, which both callers treat like a failed build.
engine::GLProgram* readProgram(const char* vertexFile, const char* fragmentFile) {
    if (!fragmentFile) return nullptr;
    if (!vertexFile) return engine::GLProgram::createWithFragmentFilename(fragmentFile);
    return engine::GLProgram::createWithFilenames(vertexFile, fragmentFile);
}

}  // namespace

// The results are not checked: a shader that fails is logged, the other is still loaded, and
// applyShader later reports the missing key.
void MFShaderUtils::loadShaders() {
    createAndCacheShader(nullptr, "shaders/blur_slow_16.fsh", kBlurSlowKey);
    createAndCacheShader(nullptr, "shaders/dimmed.fsh", kDimmedKey);
}

bool MFShaderUtils::linkProgram(engine::GLProgram* program) {
    // Attribute locations take effect only when a program is linked, so they are bound first;
    // uniform locations exist only after a successful link.
    program->addAttribute("a_position", engine::GLProgram::kAttribPosition);
    program->addAttribute("a_color", engine::GLProgram::kAttribColor);
    program->addAttribute("a_texCoord", engine::GLProgram::kAttribTexCoord);
    if (!program->link()) return false;
    program->updateUniforms();
    return true;
}

bool MFShaderUtils::createAndCacheShader(const char* vertexFile, const char* fragmentFile, const char* key) {
    if (!key) return false;
    MFLog(kLogInfo, __FILE__, __LINE__, "Loading shader %s", key);
    engine::GLProgram* program = readProgram(vertexFile, fragmentFile);
    // A program that does not build would draw nothing wherever it was applied.
    if (!program || !linkProgram(program)) {
        MFLog(kLogError, __FILE__, __LINE__, "Could not build shader %s", key);
        return false;
    }
    engine::ShaderCache::getInstance()->addProgram(program, key);
    return true;
}

void MFShaderUtils::applyShaderRecursively(engine::Node* node, engine::GLProgram* program) {
    if (!node) return;
    node->setShaderProgram(program);
    for (const auto& child : node->children()) applyShaderRecursively(child.get(), program);
}

void MFShaderUtils::applyShader(engine::Node* node, const char* key) {
    if (!node) return;
    // A null key counts as not found, and the log gets an empty string because %s must not receive
    // null.
    engine::GLProgram* program = key ? engine::ShaderCache::getInstance()->programForKey(key) : nullptr;
    if (!program) {
        MFLog(kLogError, __FILE__, __LINE__, "No Shader program found for %s", key ? key : "");
        return;
    }
    applyShaderRecursively(node, program);
}

void MFShaderUtils::applyShaderVertex(engine::Node* node, const char* vertexFile, const char* fragmentFile) {
    // The vertex file is required here, so readProgram's built-in fallback is not used on this
    // path. Each call reads and links anew.
    if (!node || !vertexFile) return;
    engine::GLProgram* program = readProgram(vertexFile, fragmentFile);
    if (!program || !linkProgram(program)) {
        MFLog(kLogError, __FILE__, __LINE__, "Could not build shader from %s and %s", vertexFile,
              fragmentFile ? fragmentFile : "");
        return;
    }
    applyShaderRecursively(node, program);
}

// Each node in the tree gets the same standard program, not the one it had before; a scroll layer,
// which starts with a different one, does not get that back.
void MFShaderUtils::resetShaders(engine::Node* node) {
    applyShaderRecursively(node, engine::ShaderCache::getInstance()->programForKey(
                                     engine::ShaderCache::kPositionTextureColor));
}
