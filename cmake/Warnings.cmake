# Our own code builds warning-free; generated code is compiled apart without these flags.
function(tamarack_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wno-unused-parameter)
endfunction()
