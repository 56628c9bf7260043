# tools/make-protocol-lua refuses a descriptor set it cannot read: it says so, exits non-zero
# and leaves the module it would have written as it was.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
# A file entry that claims 126 bytes and ends after none.
file(WRITE ${WORK}/broken.desc "\n~")
file(WRITE ${WORK}/protocol.lua "return { kept = true }\n")
execute_process(
  COMMAND ${PYTHON} ${GENERATOR} --descriptors ${WORK}/broken.desc --out ${WORK}/protocol.lua
  RESULT_VARIABLE result ERROR_VARIABLE errors)
if(result EQUAL 0)
  message(FATAL_ERROR "a truncated descriptor set was accepted")
endif()
if(NOT errors MATCHES "make-protocol-lua: .*broken.desc: a field runs past its message")
  message(FATAL_ERROR "the refusal does not say why: ${errors}")
endif()
file(READ ${WORK}/protocol.lua kept)
if(NOT kept STREQUAL "return { kept = true }\n")
  message(FATAL_ERROR "the earlier module was replaced: ${kept}")
endif()
