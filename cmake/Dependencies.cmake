find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(Protobuf REQUIRED)
find_package(JNI REQUIRED COMPONENTS JVM)
find_package(GTest REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(PNG REQUIRED)
find_package(Freetype REQUIRED)
find_package(LibXml2 REQUIRED)
find_package(benchmark QUIET)

pkg_check_modules(JSONCPP REQUIRED IMPORTED_TARGET jsoncpp)
pkg_check_modules(LUA51 REQUIRED IMPORTED_TARGET lua5.1)
pkg_check_modules(EGL REQUIRED IMPORTED_TARGET egl)
pkg_check_modules(GLESV2 REQUIRED IMPORTED_TARGET glesv2)

find_library(TOLUAPP_LIBRARY NAMES tolua++5.1 REQUIRED)
find_program(TOLUAPP_EXECUTABLE NAMES tolua++5.1 REQUIRED)
find_library(LUA_CJSON_LIBRARY NAMES lua5.1-cjson.so liblua5.1-cjson.so lua5.1-cjson REQUIRED)
add_library(tolua++ UNKNOWN IMPORTED)
set_target_properties(tolua++ PROPERTIES IMPORTED_LOCATION ${TOLUAPP_LIBRARY})
add_library(lua_cjson UNKNOWN IMPORTED)
set_target_properties(lua_cjson PROPERTIES IMPORTED_LOCATION ${LUA_CJSON_LIBRARY})

# libjvm for the tiers that embed a JVM.
add_library(jvm UNKNOWN IMPORTED)
set_target_properties(jvm PROPERTIES IMPORTED_LOCATION ${JAVA_JVM_LIBRARY})
get_filename_component(JAVA_JVM_DIR ${JAVA_JVM_LIBRARY} DIRECTORY)
# The JVM's signal-chaining library, loaded ahead of libjvm: signal handlers installed after the
# JVM's (the core's crash handlers) are then chained behind the JVM's instead of replacing them.
get_filename_component(JAVA_LIB_DIR ${JAVA_JVM_DIR} DIRECTORY)
find_library(JAVA_JSIG_LIBRARY NAMES jsig HINTS ${JAVA_LIB_DIR} NO_DEFAULT_PATH REQUIRED)
