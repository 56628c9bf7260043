# cmake -DTOLUA=<tolua++> -DHOOKS=<hooks.lua> -DMODULE=<name> -DPKG=<file.pkg> -DOUT_CPP=<cpp>
#       -DOUT_H=<header> -P RunTolua.cmake
# Generates one binding module. tolua++ reports a package it cannot read (a parse error, a
# missing $pfile) on its standard output and still exits 0, writing nothing, so the last good
# source would be compiled in its place. Here any such report fails the step, and no output of
# an earlier run survives a failed one.
foreach(variable TOLUA HOOKS MODULE PKG OUT_CPP OUT_H)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "RunTolua.cmake: ${variable} is not set")
  endif()
endforeach()

file(REMOVE ${OUT_CPP} ${OUT_H})
execute_process(
  COMMAND ${TOLUA} -L ${HOOKS} -n ${MODULE} -o ${OUT_CPP} -H ${OUT_H} ${PKG}
  RESULT_VARIABLE status
  OUTPUT_VARIABLE output
  ERROR_VARIABLE errors)
if(output)
  message("${output}")
endif()
if(errors)
  message("${errors}")
endif()

# "** tolua error: ..." and "** tolua internal error: ..."; its warnings do not fail the step.
string(REGEX MATCH "\\*\\* tolua (internal )?error[^\n]*" failure "${output}\n${errors}")
if(NOT status EQUAL 0 OR failure OR NOT EXISTS ${OUT_CPP} OR NOT EXISTS ${OUT_H})
  file(REMOVE ${OUT_CPP} ${OUT_H})
  if(NOT failure)
    set(failure "exit status ${status}, no output written")
  endif()
  message(FATAL_ERROR "tolua++ could not generate ${MODULE} from ${PKG}: ${failure}")
endif()
