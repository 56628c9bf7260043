/*
 * Skips GL calls that would set what is already set, by comparing with one process-wide record of
 * the program, texture and blend pair. The record matches GL as long as callers go through these
 * functions or call invalidate() after touching GL directly.
 */
#include "engine/render/GLStateCache.h"

#include <GLES2/gl2.h>

namespace engine {

namespace {
struct State {
    unsigned int program = 0;
    unsigned int texture = 0;
    int blendSrc = -1;
    int blendDst = -1;
    bool valid = false;
};
State& state() {
    static State s;
    return s;
}
}  // namespace

void GLStateCache::useProgram(unsigned int program) {
    if (state().valid && state().program == program) return;
    state().valid = true;
    state().program = program;
    glUseProgram(program);
}

void GLStateCache::bindTexture2D(unsigned int texture) {
    if (state().valid && state().texture == texture) return;
    state().valid = true;
    state().texture = texture;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
}

void GLStateCache::blendFunc(int src, int dst) {
    if (state().valid && state().blendSrc == src && state().blendDst == dst) return;
    state().valid = true;
    state().blendSrc = src;
    state().blendDst = dst;
    // GL_ONE with GL_ZERO writes the source unchanged, so blending is switched off. The pair is
    // still recorded, and the next different pair enables blending again.
    if (src == GL_ONE && dst == GL_ZERO) {
        glDisable(GL_BLEND);
    } else {
        glEnable(GL_BLEND);
        glBlendFunc(static_cast<GLenum>(src), static_cast<GLenum>(dst));
    }
}

void GLStateCache::deleteProgram(unsigned int program) {
    if (state().program == program) state().program = 0;
    glDeleteProgram(program);
}

void GLStateCache::deleteTexture(unsigned int texture) {
    // GL may hand out the deleted number again; a stale record would make the new texture look
    // bound and skip its bind.
    if (state().texture == texture) state().texture = 0;
    glDeleteTextures(1, &texture);
}

void GLStateCache::invalidate() {
    state() = State{};
}

}  // namespace engine
