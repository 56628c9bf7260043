#pragma once

#include <memory>
#include <string>

#include "engine/lua/LuaStack.h"

namespace engine {

// The process's one Lua state, made on first use with the standard libraries, the engine's
// own binding modules, the program's module and lua-cjson, in that order. Engine thread only.
class LuaEngine {
public:
    static LuaEngine* defaultEngine();
    // The state if it has been made; null otherwise (nothing is made).
    static LuaEngine* existingDefaultEngine();

    // Binding modules of the engine itself, opened right after the standard libraries (the
    // engine's .pkg modules are added by registerEngineBindings). One added once the state
    // exists is opened into it at once.
    static void addEngineBindings(LuaModuleOpener opener);
    // The program's binding module, opened after the engine's. The engine knows the program
    // only through this opener. Set once the state exists, it is opened into it at once.
    static void setProgramModule(LuaModuleOpener opener);

    LuaStack* getLuaStack() { return stack_.get(); }
    int executeString(const char* code) { return stack_->executeString(code); }
    int executeScriptFile(const std::string& path) { return stack_->executeScriptFile(path); }
    void addSearchPath(const std::string& path) { stack_->addSearchPath(path); }

private:
    LuaEngine();
    std::unique_ptr<LuaStack> stack_;
};

// Which script engine the engine's own objects call into (scene script handlers); none until
// the program makes one active.
class ScriptEngineManager {
public:
    static ScriptEngineManager* sharedManager();

    void setScriptEngine(LuaEngine* scriptEngine) { scriptEngine_ = scriptEngine; }
    LuaEngine* getScriptEngine() const { return scriptEngine_; }
    void removeScriptEngine() { scriptEngine_ = nullptr; }

private:
    ScriptEngineManager() = default;
    LuaEngine* scriptEngine_ = nullptr;
};

}  // namespace engine
