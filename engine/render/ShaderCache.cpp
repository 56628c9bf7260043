/*
 * Makes the three built-in shader programs when the singleton is first asked for, and hands
 * programs out by string key. Each built-in goes through makeProgram, which names its attributes
 * and links it, and then into the dictionary that lookups, additions and removals share.
 * Rebuilding goes through GLProgram and leaves the dictionary as it is.
 */
#include "engine/render/ShaderCache.h"

namespace engine {

namespace {

GLProgram* makeProgram(const char* vertex, const char* fragment, bool withTexture) {
    GLProgram* program = GLProgram::createWithByteArrays(vertex, fragment);
    // The attributes are named before link(), because GL applies location bindings only when a
    // program is linked.
    program->addAttribute("a_position", GLProgram::kAttribPosition);
    program->addAttribute("a_color", GLProgram::kAttribColor);
    if (withTexture) program->addAttribute("a_texCoord", GLProgram::kAttribTexCoord);
    program->link();
    return program;
}

}  // namespace

ShaderCache* ShaderCache::getInstance() {
    static ShaderCache* cache = new ShaderCache();
    return cache;
}

ShaderCache::ShaderCache() : programs_(RefPtr<Dictionary>::adopt(new Dictionary())) {
    loadDefaultShaders();
}

void ShaderCache::loadDefaultShaders() {
    addProgram(makeProgram(GLProgram::positionColorVertexShader(), GLProgram::positionColorFragmentShader(), false),
               kPositionColor);
    addProgram(makeProgram(GLProgram::positionTextureColorVertexShader(),
                           GLProgram::positionTextureColorFragmentShader(), true),
               kPositionTextureColor);
    addProgram(makeProgram(GLProgram::positionLengthTextureColorVertexShader(),
                           GLProgram::positionLengthTextureColorFragmentShader(), true),
               kPositionLengthTextureColor);
}

GLProgram* ShaderCache::programForKey(const std::string& key) const {
    return static_cast<GLProgram*>(programs_->objectForKey(key));
}

void ShaderCache::addProgram(GLProgram* program, const std::string& key) {
    // A null program is ignored, so whatever is already stored under the key stays there.
    if (program) programs_->setObject(program, key);
}

void ShaderCache::removeProgramForKey(const std::string& key) {
    programs_->removeObjectForKey(key);
}

void ShaderCache::reloadDefaultShaders() {
    GLProgram::reloadAll();
}

}  // namespace engine
