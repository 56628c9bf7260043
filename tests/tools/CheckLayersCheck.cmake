# Runs tools/check-layers on a small tree of three layers (low < mid < top): an include that
# points down, one within the layer and one of a header of no layer pass; an include that points
# up, written plainly or through a relative path, fails the step and names the file and line.
# Needs -DCHECKER, -DPYTHON and -DWORK.
file(REMOVE_RECURSE ${WORK})
file(WRITE ${WORK}/src/low/Low.h "#pragma once\n")
file(WRITE ${WORK}/src/mid/Mid.h "#pragma once\n")
file(WRITE ${WORK}/src/Top.h "#pragma once\n")
file(WRITE ${WORK}/layers.txt "layer low uses \nlayer mid uses low\nlayer top uses mid,low\n"
  "file low src/low/Low.h\nfile mid src/mid/Mid.h\nfile mid src/mid/Mid.cpp\nfile top src/Top.h\n")

function(expect_check source expected_result expected_text)
  file(WRITE ${WORK}/src/mid/Mid.cpp "${source}")
  execute_process(COMMAND ${PYTHON} ${CHECKER} --root ${WORK} --manifest ${WORK}/layers.txt
    --stamp ${WORK}/stamp RESULT_VARIABLE result ERROR_VARIABLE errors)
  if(NOT result EQUAL expected_result)
    message(FATAL_ERROR "check-layers answered ${result}, not ${expected_result}, for:\n${source}\n${errors}")
  endif()
  if(expected_text AND NOT errors MATCHES "${expected_text}")
    message(FATAL_ERROR "check-layers did not say '${expected_text}' for:\n${source}\nIt said:\n${errors}")
  endif()
  if(expected_result EQUAL 0 AND NOT EXISTS ${WORK}/stamp)
    message(FATAL_ERROR "a passing check left no stamp")
  endif()
  if(NOT expected_result EQUAL 0 AND EXISTS ${WORK}/stamp)
    message(FATAL_ERROR "a failing check left its stamp, so the next build would not run it")
  endif()
endfunction()

expect_check("#include \"low/Low.h\"\n#include \"mid/Mid.h\"\n#include \"Mid.h\"\n#include \"generated.pb.h\"\n" 0 "")
expect_check("#include \"low/Low.h\"\n\n#include \"Top.h\"\n" 1
  "src/mid/Mid.cpp:3: error: layer \"mid\" includes \"Top.h\" of layer \"top\"")
expect_check("#include \"../Top.h\"\n" 1 "src/mid/Mid.cpp:1: error: layer \"mid\" includes \"../Top.h\"")
expect_check("#if __has_include(\"Top.h\")\n#endif\n" 1 "src/mid/Mid.cpp:1: error")
