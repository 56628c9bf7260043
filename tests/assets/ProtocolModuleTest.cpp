// The protocol module the build generates for the scripts names every enum value of the
// schemas, with the number protoc gives the C++ side.

#include <gtest/gtest.h>

#include <google/protobuf/descriptor.h>
#include <lauxlib.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/lua/LuaEngine.h"
#include "engine/lua/LuaStackGuard.h"
#include "protobuf/base.pb.h"
#include "protobuf/lobby.pb.h"
#include "protobuf/poker.pb.h"

namespace {

lua_State* luaState() {
    return engine::LuaEngine::defaultEngine()->getLuaStack()->getLuaState();
}

// One enum of the schemas against its table in the module on the top of the stack.
void expectEnum(lua_State* L, const google::protobuf::EnumDescriptor* type) {
    engine::LuaStackGuard guard(L);
    lua_getfield(L, -1, type->name().c_str());
    ASSERT_TRUE(lua_istable(L, -1)) << type->name() << " is missing";
    int count = 0;
    lua_pushnil(L);
    while (lua_next(L, -2) != 0) {
        lua_pop(L, 1);
        ++count;
    }
    EXPECT_EQ(count, type->value_count()) << type->name();
    for (int i = 0; i < type->value_count(); ++i) {
        const google::protobuf::EnumValueDescriptor* value = type->value(i);
        lua_getfield(L, -1, value->name().c_str());
        EXPECT_TRUE(lua_isnumber(L, -1)) << type->name() << "." << value->name();
        EXPECT_EQ(lua_tointeger(L, -1), value->number()) << type->name() << "." << value->name();
        lua_pop(L, 1);
    }
}

// The enums declared inside a message, and inside the messages it declares.
void expectEnumsIn(lua_State* L, const google::protobuf::Descriptor* message) {
    for (int i = 0; i < message->enum_type_count(); ++i) expectEnum(L, message->enum_type(i));
    for (int i = 0; i < message->nested_type_count(); ++i) expectEnumsIn(L, message->nested_type(i));
}

TEST(ProtocolModuleTest, NamesEveryEnumValueOfTheSchemasWithItsNumber) {
    lua_State* L = luaState();
    engine::LuaStackGuard guard(L);
    const std::string path = std::string(TAMARACK_SOURCE_DIR) + "/assets/generated/protocol.lua";
    std::ifstream file(path);
    ASSERT_TRUE(file) << path << " was not generated";
    std::stringstream code;
    code << file.rdbuf();
    const std::string text = code.str();
    ASSERT_EQ(luaL_loadbuffer(L, text.data(), text.size(), "protocol.lua"), 0) << lua_tostring(L, -1);
    ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0) << lua_tostring(L, -1);
    ASSERT_TRUE(lua_istable(L, -1));
    for (const google::protobuf::FileDescriptor* schema :
         {action_type_descriptor()->file(), player_state_descriptor()->file(), table_sort_descriptor()->file()}) {
        for (int i = 0; i < schema->enum_type_count(); ++i) expectEnum(L, schema->enum_type(i));
        for (int i = 0; i < schema->message_type_count(); ++i) expectEnumsIn(L, schema->message_type(i));
    }
}

}  // namespace
