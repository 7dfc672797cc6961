# Warning and sanitizer flags for the project's own targets (never for Qt's generated code
# being compiled as part of other projects).
function(fexlo_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-missing-field-initializers)
  if(FEXLO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

if(FEXLO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
