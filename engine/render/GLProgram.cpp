/*
 * Compiles, links and feeds shader programs whose GL object may come later than the C++ one, or be
 * made again. A program gets its sources, then its attribute bindings, then link(), which builds
 * at once if GL is enabled or else leaves wantsLink_ set for the next use(). Uniform setters store
 * the value in uniforms_ and send it to GL if the program exists; build() replays the stored ones.
 * A registry of live programs lets reloadAll() drop their GL names when a context is lost. A
 * program_ of 0 means that no GL object exists.
 */
#include "engine/render/GLProgram.h"

#include <GLES2/gl2.h>

#include <set>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {

// Allocated once and not freed, so a program destroyed during static teardown still finds the set
// to erase itself from.
std::set<GLProgram*>& livePrograms() {
    static auto* programs = new std::set<GLProgram*>();
    return *programs;
}

enum UniformType { kInts = 1, kFloats = 2 };

// Returns 0 on failure, with the stage name and the driver's message in error, so one log line
// tells which source is at fault.
unsigned int compile(GLenum type, const std::string& source, std::string& error) {
    const GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char info[1024] = {0};
        glGetShaderInfoLog(shader, sizeof info, nullptr, info);
        error = std::string(type == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + info;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

GLProgram::GLProgram() {
    livePrograms().insert(this);
}

GLProgram::~GLProgram() {
    livePrograms().erase(this);
    // Deleted through the state cache, so that the cache does not take a later program with the
    // same number for this one.
    if (program_ && Renderer::getInstance()->isGlEnabled()) GLStateCache::deleteProgram(program_);
}

// Stores the sources and compiles nothing. The caller still adds attributes and calls link();
// until then wantsLink_ is false and use() does nothing.
GLProgram* GLProgram::createWithByteArrays(const std::string& vertexSource, const std::string& fragmentSource) {
    auto* program = new GLProgram();
    program->initWithByteArrays(vertexSource, fragmentSource);
    return static_cast<GLProgram*>(program->autorelease());
}

GLProgram* GLProgram::createWithFilenames(const std::string& vertexFile, const std::string& fragmentFile) {
    auto* program = new GLProgram();
    if (!program->initWithFilenames(vertexFile, fragmentFile)) {
        program->release();
        return nullptr;
    }
    return static_cast<GLProgram*>(program->autorelease());
}

GLProgram* GLProgram::createWithFragmentFilename(const std::string& fragmentFile) {
    auto* program = new GLProgram();
    if (!program->initWithFragmentFilename(fragmentFile)) {
        program->release();
        return nullptr;
    }
    return static_cast<GLProgram*>(program->autorelease());
}

bool GLProgram::initWithByteArrays(const std::string& vertexSource, const std::string& fragmentSource) {
    vertexSource_ = vertexSource;
    fragmentSource_ = fragmentSource;
    return true;
}

bool GLProgram::initWithFilenames(const std::string& vertexFile, const std::string& fragmentFile) {
    std::string vertex, fragment;
    FileUtils* files = FileUtils::getInstance();
    if (!files->getFileData(files->fullPathForFilename(vertexFile), vertex) ||
        !files->getFileData(files->fullPathForFilename(fragmentFile), fragment)) {
        log(LogSeverity::Error, "Cannot read shader %s or %s", vertexFile.c_str(), fragmentFile.c_str());
        return false;
    }
    return initWithByteArrays(vertex, fragment);
}

bool GLProgram::initWithFragmentFilename(const std::string& fragmentFile) {
    std::string fragment;
    FileUtils* files = FileUtils::getInstance();
    if (!files->getFileData(files->fullPathForFilename(fragmentFile), fragment)) {
        log(LogSeverity::Error, "Cannot read shader %s", fragmentFile.c_str());
        return false;
    }
    return initWithByteArrays(positionTextureColorVertexShader(), fragment);
}

// Bindings take effect when build() links, so they must be added before link(). A repeated name
// replaces its index: adding "a_color" as 1 and then as 3 leaves one entry with 3.
void GLProgram::addAttribute(const std::string& name, int index) {
    for (auto& attribute : attributes_) {
        if (attribute.first == name) {
            attribute.second = index;
            return;
        }
    }
    attributes_.emplace_back(name, index);
}

// True without GL means the build was put off, not that the shaders compile; an error in them
// shows up at a later use().
bool GLProgram::link() {
    wantsLink_ = true;
    if (!Renderer::getInstance()->isGlEnabled()) return true;
    return build();
}

// An existing program counts as built, so changed sources or bindings wait until program_ is back
// at 0.
bool GLProgram::build() {
    if (program_) return true;
    lastError_.clear();
    const GLuint vertex = compile(GL_VERTEX_SHADER, vertexSource_, lastError_);
    // Skipped if the vertex stage failed, so lastError_ keeps that message.
    const GLuint fragment = vertex ? compile(GL_FRAGMENT_SHADER, fragmentSource_, lastError_) : 0;
    if (!vertex || !fragment) {
        if (vertex) glDeleteShader(vertex);
        log(LogSeverity::Error, "Shader compilation failed: %s", lastError_.c_str());
        wantsLink_ = false;  // do not retry every frame
        return false;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    for (const auto& attribute : attributes_) {
        glBindAttribLocation(program, static_cast<GLuint>(attribute.second), attribute.first.c_str());
    }
    glLinkProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char info[1024] = {0};
        glGetProgramInfoLog(program, sizeof info, nullptr, info);
        lastError_ = std::string("link: ") + info;
        log(LogSeverity::Error, "Shader link failed: %s", info);
        glDeleteProgram(program);
        wantsLink_ = false;
        return false;
    }
    program_ = program;
    mvpLocation_ = glGetUniformLocation(program_, "u_MVPMatrix");
    textureLocation_ = glGetUniformLocation(program_, "u_texture");
    // glUniform calls act on the program in use, so it is bound before the sampler is set. Unit 0
    // is the one GLStateCache::bindTexture2D() activates.
    GLStateCache::useProgram(program_);
    if (textureLocation_ >= 0) glUniform1i(textureLocation_, 0);
    for (const auto& uniform : uniforms_) applyUniform(uniform.first);
    return true;
}

// The built-in locations are looked up in build(), so making the program current is enough here.
void GLProgram::updateUniforms() {
    use();
}

void GLProgram::use() {
    if (!Renderer::getInstance()->isGlEnabled()) return;
    // Late build, for a link() made without GL or after reloadAll(). A failed build clears
    // wantsLink_, so later calls leave the program unbuilt until link() is called again.
    if (!program_ && wantsLink_) build();
    if (program_) GLStateCache::useProgram(program_);
}

// Writes to whichever program is current, so use() has to come first. ES 2 accepts no transposing
// on upload, hence GL_FALSE.
void GLProgram::setMvpMatrix(const Mat4& mvp) {
    if (program_ && mvpLocation_ >= 0) glUniformMatrix4fv(mvpLocation_, 1, GL_FALSE, mvp.m);
}

// Gives -1 before the build and for unknown names. A rebuilt program may number its uniforms
// differently, so the result must not be kept across a lost context.
int GLProgram::getUniformLocationForName(const std::string& name) {
    if (!program_) return -1;
    return glGetUniformLocation(program_, name.c_str());
}

// Sends one stored value and leaves the program current. Returning early for want of a program
// loses nothing, since build() comes back here for each stored name.
void GLProgram::applyUniform(const std::string& name) {
    if (!program_ || !Renderer::getInstance()->isGlEnabled()) return;
    const auto it = uniforms_.find(name);
    const GLint location = glGetUniformLocation(program_, name.c_str());
    if (it == uniforms_.end() || location < 0) return;
    GLStateCache::useProgram(program_);
    const UniformValue& value = it->second;
    if (value.type == kInts) {
        glUniform1i(location, value.intValue);
        return;
    }
    // Counts array elements, not floats: setUniform4f() stores 4 floats with 4 components, giving
    // 1, while setUniform1fv() with 6 values gives 6.
    const auto count = static_cast<GLsizei>(value.floats.size() / static_cast<std::size_t>(value.components));
    switch (value.components) {
        case 1: glUniform1fv(location, count, value.floats.data()); break;
        case 2: glUniform2fv(location, count, value.floats.data()); break;
        case 4: glUniform4fv(location, count, value.floats.data()); break;
        default: break;
    }
}

void GLProgram::setUniform1i(const std::string& name, int value) {
    UniformValue& u = uniforms_[name];
    u.type = kInts;
    u.intValue = value;
    applyUniform(name);
}

void GLProgram::setUniform1f(const std::string& name, float value) {
    setUniform1fv(name, &value, 1);
}

void GLProgram::setUniform2f(const std::string& name, float x, float y) {
    UniformValue& u = uniforms_[name];
    u.type = kFloats;
    u.components = 2;
    u.floats = {x, y};
    applyUniform(name);
}

void GLProgram::setUniform4f(const std::string& name, float x, float y, float z, float w) {
    UniformValue& u = uniforms_[name];
    u.type = kFloats;
    u.components = 4;
    u.floats = {x, y, z, w};
    applyUniform(name);
}

void GLProgram::setUniform1fv(const std::string& name, const float* values, int count) {
    if (!values || count <= 0) return;
    UniformValue& u = uniforms_[name];
    u.type = kFloats;
    u.components = 1;
    u.floats.assign(values, values + count);
    applyUniform(name);
}

// A program that had been built is marked for another build; one whose build failed stays
// unmarked. With GL disabled, as during GLContext::destroy(), the work ends at clearing the names,
// and use() rebuilds later.
void GLProgram::reloadAll() {
    for (GLProgram* program : livePrograms()) {
        // The old names died with the context; nothing to delete.
        if (program->program_) program->wantsLink_ = true;
        program->program_ = 0;
    }
    if (!Renderer::getInstance()->isGlEnabled()) return;
    for (GLProgram* program : livePrograms()) {
        if (program->wantsLink_) program->build();
    }
}

const char* GLProgram::positionTextureColorVertexShader() {
    return "attribute vec4 a_position;\n"
           "attribute vec2 a_texCoord;\n"
           "attribute vec4 a_color;\n"
           "uniform mat4 u_MVPMatrix;\n"
           "varying lowp vec4 v_fragmentColor;\n"
           "varying mediump vec2 v_texCoord;\n"
           "void main() {\n"
           "    gl_Position = u_MVPMatrix * a_position;\n"
           "    v_fragmentColor = a_color;\n"
           "    v_texCoord = a_texCoord;\n"
           "}\n";
}

// ES 2 gives fragment shaders no default float precision, so the source has to state one.
const char* GLProgram::positionTextureColorFragmentShader() {
    return "precision lowp float;\n"
           "varying vec4 v_fragmentColor;\n"
           "varying vec2 v_texCoord;\n"
           "uniform sampler2D u_texture;\n"
           "void main() {\n"
           "    gl_FragColor = v_fragmentColor * texture2D(u_texture, v_texCoord);\n"
           "}\n";
}

const char* GLProgram::positionColorVertexShader() {
    return "attribute vec4 a_position;\n"
           "attribute vec4 a_color;\n"
           "uniform mat4 u_MVPMatrix;\n"
           "varying lowp vec4 v_fragmentColor;\n"
           "void main() {\n"
           "    gl_Position = u_MVPMatrix * a_position;\n"
           "    v_fragmentColor = a_color;\n"
           "}\n";
}

const char* GLProgram::positionColorFragmentShader() {
    return "precision lowp float;\n"
           "varying vec4 v_fragmentColor;\n"
           "void main() {\n"
           "    gl_FragColor = v_fragmentColor;\n"
           "}\n";
}

const char* GLProgram::positionLengthTextureColorVertexShader() {
    // The same vertices as textured drawing; only the fragment stage reads the coordinate differently.
    return positionTextureColorVertexShader();
}

// The step is 1 up to the edge and 0 past it: length 0.5 gives step(0.0, 0.5) = 1 and keeps the
// colour, length 1.2 gives step(0.0, -0.2) = 0 and writes zero to all four channels.
const char* GLProgram::positionLengthTextureColorFragmentShader() {
    // The texture coordinate carries the distance from the shape's centre line: 1 at the
    // edge, so round dots and line caps come out of plain quads.
    return "precision mediump float;\n"
           "varying vec4 v_fragmentColor;\n"
           "varying vec2 v_texCoord;\n"
           "void main() {\n"
           "    gl_FragColor = v_fragmentColor * step(0.0, 1.0 - length(v_texCoord));\n"
           "}\n";
}

}  // namespace engine
