/*
 * Creates the process's Lua engine on first use and remembers the module openers registered before
 * that. Registration stores the opener and, if the engine already exists, also opens the module in
 * the live stack; the constructor builds its LuaStack from the stored openers.
 */
#include "engine/lua/LuaEngine.h"

#include <vector>

#include "engine/lua/EngineBindingModules.h"

namespace engine {

namespace {

struct ModuleOpeners {
    std::vector<LuaModuleOpener> engineBindings;
    LuaModuleOpener programModule = nullptr;
};

ModuleOpeners& openers() {
    static ModuleOpeners* instance = new ModuleOpeners();
    return *instance;
}

LuaEngine*& defaultInstance() {
    static LuaEngine* instance = nullptr;
    return instance;
}

}  // namespace

LuaEngine* LuaEngine::defaultEngine() {
    LuaEngine*& instance = defaultInstance();
    if (!instance) instance = new LuaEngine();
    return instance;
}

LuaEngine* LuaEngine::existingDefaultEngine() {
    return defaultInstance();
}

void LuaEngine::addEngineBindings(LuaModuleOpener opener) {
    openers().engineBindings.push_back(opener);
    // defaultInstance() stays null until the constructor has returned, so an opener added while it
    // runs just joins the list.
    if (LuaEngine* instance = defaultInstance()) instance->stack_->openModule(opener);
}

void LuaEngine::setProgramModule(LuaModuleOpener opener) {
    if (openers().programModule == opener) return;
    openers().programModule = opener;
    if (LuaEngine* instance = defaultInstance()) instance->stack_->openModule(opener);
}

LuaEngine::LuaEngine() {
    registerEngineBindings();
    // Works on a copy, so the program's opener can go last without entering the shared list.
    std::vector<LuaModuleOpener> modules = openers().engineBindings;
    if (openers().programModule) modules.push_back(openers().programModule);
    stack_ = std::make_unique<LuaStack>(modules);
}

ScriptEngineManager* ScriptEngineManager::sharedManager() {
    static ScriptEngineManager* instance = new ScriptEngineManager();
    return instance;
}

}  // namespace engine
