# The reference of the script API (tools/make-script-api), written at build time into the build
# tree from the binding packages; a test compares it with the committed copy in docs/, and the
# class-table test reads the annotations written here.
file(GLOB_RECURSE SCRIPT_API_PACKAGES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/engine/*.pkg ${CMAKE_SOURCE_DIR}/src/*.pkg)
set(SCRIPT_API_DIR ${CMAKE_BINARY_DIR}/script-api)
set(SCRIPT_API_STAMP ${SCRIPT_API_DIR}/script-api.md)
add_custom_command(
  OUTPUT ${SCRIPT_API_STAMP}
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/make-script-api --tolua ${TOLUAPP_EXECUTABLE}
    --out ${SCRIPT_API_DIR}
  DEPENDS ${SCRIPT_API_PACKAGES} ${CMAKE_SOURCE_DIR}/tools/make-script-api
    ${CMAKE_SOURCE_DIR}/tools/script-api/ScriptApiModel.lua ${TAMARACK_TOLUA_HOOKS} ${TAMARACK_TOLUA_CONVERSIONS}
  COMMENT "make-script-api: the script API's reference")
add_custom_target(script_api_reference ALL DEPENDS ${SCRIPT_API_STAMP})
