# The native build also builds the fuzz targets in a clang tree of their own (build/linux/fuzz) and runs
# each briefly, seeded, over its committed corpus as one CTest entry, so a crash once found stays a failing
# test. Long runs: scripts/fuzz.sh.

option(NIVOLET_FUZZ_TESTS "Build the fuzz targets with clang and run each briefly" ON)
if(NOT NIVOLET_FUZZ_TESTS OR NOT BUILD_TESTING)
    return()
endif()

include(ExternalProject)
find_program(NIVOLET_FUZZ_CXX NAMES clang++-19)
find_program(NIVOLET_FUZZ_CC NAMES clang-19)
if(NOT NIVOLET_FUZZ_CXX OR NOT NIVOLET_FUZZ_CC)
    message(FATAL_ERROR "clang 19 with its libFuzzer runtime missing; run scripts/install-deps.sh")
endif()

set(NIVOLET_FUZZ_BINARY_DIR "${CMAKE_BINARY_DIR}/fuzz")
ExternalProject_Add(fuzz_build
    SOURCE_DIR "${CMAKE_SOURCE_DIR}"
    BINARY_DIR "${NIVOLET_FUZZ_BINARY_DIR}"
    CMAKE_ARGS
        -G Ninja
        "-DCMAKE_CXX_COMPILER=${NIVOLET_FUZZ_CXX}"
        "-DCMAKE_C_COMPILER=${NIVOLET_FUZZ_CC}"
        -DCMAKE_BUILD_TYPE=RelWithDebInfo
        -DNIVOLET_FUZZ=ON
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    USES_TERMINAL_BUILD ON)

file(GLOB fuzz_sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/backend/fuzz/*_fuzz.cpp")
foreach(source IN LISTS fuzz_sources)
    get_filename_component(name "${source}" NAME_WE)
    string(REGEX REPLACE "_fuzz$" "" name "${name}")
    add_test(NAME fuzz_${name}
        COMMAND "${CMAKE_CTEST_COMMAND}" --test-dir "${NIVOLET_FUZZ_BINARY_DIR}" -R "^fuzz_${name}$"
                --output-on-failure --no-tests=error)
    set_tests_properties(fuzz_${name} PROPERTIES TIMEOUT 120)
endforeach()
