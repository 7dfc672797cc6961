# Warning and sanitizer flags for the project's own targets (never for Qt's generated code
# being compiled as part of other projects).
function(fexlo_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-missing-field-initializers)
  if(FEXLO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  # With Ninja, automoc re-runs only when a source it saw last time changes, so a file
  # added to a globbed folder would never get its .moc. Adding a file re-runs CMake (the
  # globs are CONFIGURE_DEPENDS): drop the stamp then, and automoc looks again.
  file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
endfunction()

if(FEXLO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
