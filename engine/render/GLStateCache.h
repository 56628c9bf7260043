#pragma once

namespace engine {

// Remembers the GL state last set so repeated binds cost nothing. Invalidated when the
// context is lost or someone else touched GL.
class GLStateCache {
public:
    static void useProgram(unsigned int program);
    static void bindTexture2D(unsigned int texture);
    static void blendFunc(int src, int dst);
    static void deleteProgram(unsigned int program);
    static void deleteTexture(unsigned int texture);
    static void invalidate();
};

}  // namespace engine
