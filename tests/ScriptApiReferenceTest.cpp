#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>

#include "LuaBridge.h"
#include "engine/lua/LuaEngine.h"
#include "engine/lua/LuaStackGuard.h"

namespace {

// Class table name -> name of its base class table ("" for none).
using ClassTables = std::map<std::string, std::string>;

lua_State* luaState() {
    return engine::LuaEngine::defaultEngine()->getLuaStack()->getLuaState();
}

// The type name the binding library keeps in the registry for one of its class metatables
// (a class table is the metatable of its type); "" for any other value.
std::string registeredTypeName(lua_State* state, int index) {
    engine::LuaStackGuard guard(state);
    lua_pushvalue(state, index);
    lua_rawget(state, LUA_REGISTRYINDEX);
    const char* name = lua_type(state, -1) == LUA_TSTRING ? lua_tostring(state, -1) : nullptr;
    return name ? name : "";
}

// The class tables in the globals, each with its base: the binding library makes a class
// table's own metatable that of its base, or its common class when it has none.
ClassTables classTablesOfTheRunningState() {
    lua_State* state = luaState();
    engine::LuaStackGuard guard(state);
    ClassTables found;
    lua_pushvalue(state, LUA_GLOBALSINDEX);
    const int globals = lua_gettop(state);
    lua_pushnil(state);
    while (lua_next(state, globals) != 0) {
        if (lua_type(state, -2) == LUA_TSTRING && lua_istable(state, -1) && !registeredTypeName(state, -1).empty()) {
            std::string base;
            if (lua_getmetatable(state, -1)) {
                base = registeredTypeName(state, -1);
                lua_pop(state, 1);
            }
            if (base == "tolua_commonclass") base.clear();
            found[lua_tostring(state, -2)] = base;
        }
        lua_pop(state, 1);
    }
    return found;
}

std::filesystem::path generatedReference() {
    return std::filesystem::path(TAMARACK_BINARY_DIR) / "script-api";
}

// The class tables the reference's index lists: "| [`Name`](#name) | [`Base`](#base) | ..." ("—" for none).
ClassTables classTablesOfTheReference() {
    const std::regex row(R"(^\| \[`([A-Za-z_]\w*)`\]\(#\w+\) \| (?:\[`([A-Za-z_]\w*)`\]\(#\w+\)|—) \|.*$)");
    ClassTables listed;
    std::ifstream file(generatedReference() / "script-api.md");
    std::string line;
    while (std::getline(file, line)) {
        std::smatch match;
        if (std::regex_match(line, match, row)) listed[match[1]] = match[2];
    }
    return listed;
}

// The global tables the annotations declare: "---@class Name: Base", then "Name = {}".
ClassTables tablesOfTheAnnotations() {
    const std::regex classLine(R"(^---@class ([A-Za-z_]\w*)(?:: ([A-Za-z_]\w*))?$)");
    const std::regex tableLine(R"(^([A-Za-z_]\w*) = \{\}$)");
    ClassTables declared;
    for (const auto& entry : std::filesystem::directory_iterator(generatedReference() / "lua-api")) {
        std::ifstream file(entry.path());
        std::string line, pendingName, pendingBase;
        while (std::getline(file, line)) {
            std::smatch match;
            if (std::regex_match(line, match, classLine)) {
                pendingName = match[1];
                pendingBase = match[2];
            } else if (std::regex_match(line, match, tableLine) && match[1] == pendingName) {
                declared[pendingName] = pendingBase;
            } else if (line.rfind("---@", 0) != 0) {
                pendingName.clear();
            }
        }
    }
    return declared;
}

void expectSameClassTables(const ClassTables& running, const ClassTables& generated, const char* where) {
    for (const auto& [name, base] : running) {
        const auto listed = generated.find(name);
        if (listed == generated.end()) {
            ADD_FAILURE() << where << " misses the class table " << name;
        } else {
            EXPECT_EQ(listed->second, base) << "base of " << name << " in " << where;
        }
    }
    for (const auto& [name, base] : generated) {
        EXPECT_TRUE(running.count(name)) << where << " lists " << name << ", which the app does not register";
    }
}

TEST(ScriptApiReferenceTest, ListsEveryClassTableTheAppRegistersWithItsBase) {
    LuaBridge::initializeLua();
    const int height = lua_gettop(luaState());
    const ClassTables running = classTablesOfTheRunningState();
    EXPECT_EQ(lua_gettop(luaState()), height);
    ASSERT_TRUE(running.count("LuaBridge")) << "the walk found the script API's table";
    EXPECT_EQ(running.at("LuaBridge"), "Ref");
    expectSameClassTables(running, classTablesOfTheReference(), "script-api.md");
    // The annotations also declare lua-cjson's global table, which is no class table.
    ClassTables annotated = tablesOfTheAnnotations();
    EXPECT_EQ(annotated.erase("cjson"), 1u);
    expectSameClassTables(running, annotated, "lua-api");
}

}  // namespace
