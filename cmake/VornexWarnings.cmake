# Every target of ours builds with these warnings; the tree keeps them at zero.
function(vornex_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wnon-virtual-dtor
                                             -Woverloaded-virtual -Wimplicit-fallthrough)
  endif()
endfunction()
