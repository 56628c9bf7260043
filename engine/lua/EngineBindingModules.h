#pragma once

namespace engine {

// Hands the open functions of the engine's own binding modules to LuaEngine::addEngineBindings.
// Generated at build time from the engine's .pkg files (cmake/Tolua.cmake); the Lua engine calls
// it once, before it makes its state.
void registerEngineBindings();

}  // namespace engine
