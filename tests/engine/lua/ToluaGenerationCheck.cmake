# The build's binding generation step (cmake/RunTolua.cmake) on packages that tolua++ cannot
# read and on one it can: a broken package fails the step and leaves no output of an earlier run
# to be compiled in its place; a good one is written.
#   cmake -DTOLUA=<tolua++> -DRUNNER=<RunTolua.cmake> -DHOOKS=<hooks.lua> -DWORK=<dir> -P ToluaGenerationCheck.cmake
# Each case: the package's text and whether tolua++ cannot read it.
set(text_good "class Counter {\n    int count();\n    void setCount(int count);\n};\n")
set(broken_good FALSE)
set(text_unclosed_parameters "class Counter {\n    void setCount(int count;\n};\n")
set(broken_unclosed_parameters TRUE)
set(text_missing_pfile "$pfile \"NoSuchFile.pkg\"\n${text_good}")
set(broken_missing_pfile TRUE)

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(failures "")
foreach(name good unclosed_parameters missing_pfile)
  set(text "${text_${name}}")
  set(broken ${broken_${name}})
  set(pkg ${WORK}/${name}.pkg)
  set(cpp ${WORK}/tolua_${name}.cpp)
  set(header ${WORK}/tolua_${name}.h)
  file(WRITE ${pkg} "${text}")
  # What an earlier, good run of the step left.
  file(WRITE ${cpp} "// stale\n")
  file(WRITE ${header} "// stale\n")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DTOLUA=${TOLUA} -DHOOKS=${HOOKS} -DMODULE=${name} -DPKG=${pkg} -DOUT_CPP=${cpp}
      -DOUT_H=${header} -P ${RUNNER}
    WORKING_DIRECTORY ${WORK}
    RESULT_VARIABLE status
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors)
  if(broken)
    if(status EQUAL 0)
      list(APPEND failures "${name}: the step succeeded")
    endif()
    # (CMake wraps the lines of the step's message.)
    if(NOT errors MATCHES "could not generate ${name}" OR NOT errors MATCHES "tolua (internal )?error")
      list(APPEND failures "${name}: the step did not say why it failed: ${errors}")
    endif()
    if(EXISTS ${cpp} OR EXISTS ${header})
      list(APPEND failures "${name}: the earlier output is still there")
    endif()
  else()
    if(NOT status EQUAL 0)
      list(APPEND failures "${name}: the step failed: ${errors}")
    endif()
    file(READ ${cpp} source)
    if(NOT source MATCHES "int tolua_${name}_open" OR NOT EXISTS ${header})
      list(APPEND failures "${name}: the binding was not written")
    endif()
    # The name the module registers is the exception barrier around the function tolua++ wrote.
    string(FIND "${source}" "tolua_function(tolua_S,\"count\",tolua_${name}_Counter_count00)" registered)
    string(FIND "${source}" "return tamarack_tolua_guarded(tolua_S, tamarack_unguarded_tolua_${name}_Counter_count00, \"Counter:count\");" guarded)
    if(registered EQUAL -1 OR guarded EQUAL -1)
      list(APPEND failures "${name}: the registered function does not pass the exception barrier")
    endif()
  endif()
endforeach()
if(failures)
  string(REPLACE ";" "\n" failures "${failures}")
  message(FATAL_ERROR "${failures}")
endif()
message("tolua++ generation: broken packages fail the step, a good one is written")
