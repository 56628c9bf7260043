#pragma once

#include "engine/render/Color.h"

namespace engine {

// One vertex as the renderer batches it: position, colour, texture coordinate.
struct Vertex {
    float x = 0, y = 0, z = 0;
    Color4B color;
    float u = 0, v = 0;
};

// A textured rectangle: bottom-left, bottom-right, top-left, top-right.
struct Quad {
    Vertex bl, br, tl, tr;
};

}  // namespace engine
