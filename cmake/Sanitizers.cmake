# AddressSanitizer and UBSan for the whole build, or for the fuzz build with libFuzzer's coverage on top.
# Undefined behaviour stops the program, so that a test or a fuzz run sees it as a failure.

set(nivolet_sanitizer_flags -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)

if(NIVOLET_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "The fuzz build needs clang (the fuzz preset names it); run scripts/install-deps.sh")
    endif()
    add_compile_options(${nivolet_sanitizer_flags} -fsanitize=fuzzer-no-link)
    add_link_options(-fsanitize=address,undefined)
elseif(NIVOLET_SANITIZE)
    # Inline functions of ours stay out of the symbols a program exports: JavaScriptCore, built without RTTI,
    # would otherwise call the program's sanitized copy of the shared pointer's release for its own shared
    # pointers, whose type check cannot read JavaScriptCore's objects.
    add_compile_options(${nivolet_sanitizer_flags} -fvisibility-inlines-hidden)
    add_link_options(-fsanitize=address,undefined)
endif()
