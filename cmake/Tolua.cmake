# tamarack_tolua(<target> <module name> <pkg file> [libraries...]): generates the binding source
# of one tolua++ package at build time and adds it to <target>, compiled without our warning
# flags. The engine's type hooks are loaded first, so LUA_FUNCTION parameters become handler ids.
set(TAMARACK_TOLUA_HOOKS ${CMAKE_CURRENT_LIST_DIR}/../engine/lua/ToluaFunctionType.lua)
function(tamarack_tolua target module pkg)
  get_filename_component(pkg_abs ${pkg} ABSOLUTE)
  get_filename_component(pkg_dir ${pkg_abs} DIRECTORY)
  set(out_cpp ${CMAKE_CURRENT_BINARY_DIR}/tolua_${module}.cpp)
  set(out_h ${CMAKE_CURRENT_BINARY_DIR}/tolua_${module}.h)
  file(GLOB_RECURSE pkg_deps CONFIGURE_DEPENDS ${pkg_dir}/*.pkg)
  add_custom_command(
    OUTPUT ${out_cpp} ${out_h}
    COMMAND ${TOLUAPP_EXECUTABLE} -L ${TAMARACK_TOLUA_HOOKS} -n ${module} -o ${out_cpp} -H ${out_h} ${pkg_abs}
    WORKING_DIRECTORY ${pkg_dir}
    DEPENDS ${pkg_abs} ${pkg_deps} ${TAMARACK_TOLUA_HOOKS}
    COMMENT "tolua++ ${module}")
  set(lib ${target}_tolua_${module})
  add_library(${lib} OBJECT ${out_cpp})
  target_compile_options(${lib} PRIVATE -w)
  target_include_directories(${lib} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${pkg_dir})
  target_link_libraries(${lib} PRIVATE ${ARGN})
  target_sources(${target} PRIVATE $<TARGET_OBJECTS:${lib}>)
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_BINARY_DIR})
endfunction()
