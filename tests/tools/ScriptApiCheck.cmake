# The committed reference of the script API is what tools/make-script-api makes of the packages
# now, and a stale copy (a changed file, a missing one) fails the check, naming the file and the
# command that refreshes it. Needs -DPYTHON, -DGENERATOR, -DTOLUA, -DDOCS and -DWORK.
execute_process(COMMAND ${PYTHON} ${GENERATOR} --check --tolua ${TOLUA} RESULT_VARIABLE result OUTPUT_VARIABLE out
  ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "The committed script API reference is not current:\n${out}${errors}")
endif()

file(REMOVE_RECURSE ${WORK})
file(COPY ${DOCS}/script-api.md ${DOCS}/lua-api DESTINATION ${WORK})
file(APPEND ${WORK}/lua-api/MoorExtensions.lua "function LuaBridge:noSuchFunction() end\n")
file(REMOVE ${WORK}/lua-api/cjson.lua)
execute_process(COMMAND ${PYTHON} ${GENERATOR} --check --docs ${WORK} --tolua ${TOLUA} RESULT_VARIABLE result
  OUTPUT_VARIABLE out ERROR_VARIABLE errors)
if(result EQUAL 0)
  message(FATAL_ERROR "A stale copy of the reference passed the check")
endif()
foreach(expected "docs/lua-api/MoorExtensions.lua is not current" "docs/lua-api/cjson.lua is not current"
    "noSuchFunction" "Run tools/make-script-api")
  string(FIND "${out}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "The check did not say '${expected}'. It said:\n${out}${errors}")
  endif()
endforeach()
string(FIND "${out}" "script-api.md is not current" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "The check named an unchanged file:\n${out}")
endif()
