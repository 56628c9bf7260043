#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/render/Mat4.h"

namespace engine {

// A linked vertex and fragment shader pair. Sources are kept, so the program is built lazily
// once a context is current and rebuilt after the context was lost; uniform values set by
// name are kept and applied again.
//
// The built-in vertex shaders declare the attributes "a_position", "a_color", "a_texCoord"
// (bound to 0, 1, 2), the uniform "u_MVPMatrix", and pass "v_fragmentColor" and "v_texCoord"
// to the fragment shader; textures are sampled from "u_texture".
class GLProgram : public Ref {
public:
    enum Attribute { kAttribPosition = 0, kAttribColor = 1, kAttribTexCoord = 2 };

    static GLProgram* createWithByteArrays(const std::string& vertexSource, const std::string& fragmentSource);
    static GLProgram* createWithFilenames(const std::string& vertexFile, const std::string& fragmentFile);
    // The built-in position-texture-colour vertex shader with the fragment shader of the file;
    // null when the file cannot be read.
    static GLProgram* createWithFragmentFilename(const std::string& fragmentFile);
    ~GLProgram() override;

    bool initWithByteArrays(const std::string& vertexSource, const std::string& fragmentSource);
    // Resource names resolved through the file utilities; false when a file cannot be read.
    bool initWithFilenames(const std::string& vertexFile, const std::string& fragmentFile);
    bool initWithFragmentFilename(const std::string& fragmentFile);
    void addAttribute(const std::string& name, int index);
    // False when a context is current and compiling or linking fails (the log says why).
    bool link();
    // Looks up the built-in uniforms and makes the program current.
    void updateUniforms();
    void use();
    // Called by the renderer before drawing with the projection of the current target.
    void setMvpMatrix(const Mat4& mvp);

    void setUniform1i(const std::string& name, int value);
    void setUniform1f(const std::string& name, float value);
    void setUniform2f(const std::string& name, float x, float y);
    void setUniform4f(const std::string& name, float x, float y, float z, float w);
    void setUniform1fv(const std::string& name, const float* values, int count);
    int getUniformLocationForName(const std::string& name);

    unsigned int getProgram() const { return program_; }
    bool isLinked() const { return program_ != 0; }
    const std::string& getLastError() const { return lastError_; }

    // After a lost context: every live program compiles again on next use.
    static void reloadAll();

    static const char* positionTextureColorVertexShader();
    static const char* positionTextureColorFragmentShader();
    static const char* positionColorVertexShader();
    static const char* positionColorFragmentShader();
    static const char* positionLengthTextureColorVertexShader();
    static const char* positionLengthTextureColorFragmentShader();

private:
    GLProgram();
    bool build();
    void applyUniform(const std::string& name);

    struct UniformValue {
        int type = 0;  // 1: ints, 2: floats
        int components = 1;
        std::vector<float> floats;
        int intValue = 0;
    };

    std::string vertexSource_;
    std::string fragmentSource_;
    std::vector<std::pair<std::string, int>> attributes_;
    std::map<std::string, UniformValue> uniforms_;
    unsigned int program_ = 0;
    int mvpLocation_ = -1;
    int textureLocation_ = -1;
    bool wantsLink_ = false;
    std::string lastError_;
};

}  // namespace engine
