# The protocol's enums as a Lua module for the demo scripts, generated from the .proto files at
# build time into the demo assets (require("generated.protocol")), where the host and the tests
# load it from.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
file(GLOB PROTOCOL_LUA_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/protobuf/*.proto)
set(PROTOCOL_LUA ${CMAKE_SOURCE_DIR}/assets/generated/protocol.lua)
set(PROTOCOL_DESCRIPTORS ${CMAKE_BINARY_DIR}/protocol.desc)
add_custom_command(
  OUTPUT ${PROTOCOL_LUA}
  COMMAND protobuf::protoc --descriptor_set_out=${PROTOCOL_DESCRIPTORS} -I ${CMAKE_SOURCE_DIR}/src/protobuf
    ${PROTOCOL_LUA_SOURCES}
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/make-protocol-lua --descriptors ${PROTOCOL_DESCRIPTORS}
    --out ${PROTOCOL_LUA} ${PROTOCOL_LUA_SOURCES}
  DEPENDS ${PROTOCOL_LUA_SOURCES} ${CMAKE_SOURCE_DIR}/tools/make-protocol-lua
  COMMENT "make-protocol-lua: the protocol's enums for the scripts")
add_custom_target(protocol_lua ALL DEPENDS ${PROTOCOL_LUA})
# Whatever runs the demo scripts links the core.
add_dependencies(tamarack_core protocol_lua)
