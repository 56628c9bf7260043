#pragma once

#include <string>

#include "engine/base/RefPtr.h"
#include "engine/base/Dictionary.h"
#include "engine/render/GLProgram.h"

namespace engine {

// Shader programs by key. The built-in ones are always there:
//   "ShaderPositionColor", "ShaderPositionTextureColor", "ShaderPositionLengthTextureColor".
class ShaderCache {
public:
    static constexpr const char* kPositionColor = "ShaderPositionColor";
    static constexpr const char* kPositionTextureColor = "ShaderPositionTextureColor";
    static constexpr const char* kPositionLengthTextureColor = "ShaderPositionLengthTextureColor";

    static ShaderCache* getInstance();

    // Null when the key is unknown.
    GLProgram* programForKey(const std::string& key) const;
    // The cache retains the program.
    void addProgram(GLProgram* program, const std::string& key);
    void removeProgramForKey(const std::string& key);
    // After a lost context: the built-in programs and every other live program are rebuilt.
    void reloadDefaultShaders();

private:
    ShaderCache();
    void loadDefaultShaders();
    RefPtr<Dictionary> programs_;
};

}  // namespace engine
