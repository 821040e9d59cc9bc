# The native build also cross-builds the Windows binding and its test executable with MinGW-w64 and
# registers that executable as one CTest entry run under Wine, so one ctest run covers both.

option(NIVOLET_WINDOWS_TESTS "Cross-build the Windows test executable and run it under Wine" ON)
if(NOT NIVOLET_WINDOWS_TESTS OR NOT BUILD_TESTING)
    return()
endif()

include(ExternalProject)
find_program(NIVOLET_MINGW_CXX NAMES x86_64-w64-mingw32-g++-posix)
find_program(NIVOLET_WINE NAMES wine)
if(NOT NIVOLET_MINGW_CXX OR NOT NIVOLET_WINE)
    message(FATAL_ERROR "MinGW-w64 (posix) or Wine missing; run scripts/install-deps.sh")
endif()

set(NIVOLET_WINDOWS_BINARY_DIR "${CMAKE_BINARY_DIR}/windows")
ExternalProject_Add(windows_build
    SOURCE_DIR "${CMAKE_SOURCE_DIR}"
    BINARY_DIR "${NIVOLET_WINDOWS_BINARY_DIR}"
    CMAKE_ARGS
        -G Ninja
        "-DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/mingw-w64-x86_64.cmake"
        "-DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}"
    BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target nivolet_win32_tests
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    USES_TERMINAL_BUILD ON)

# The Windows tests reach a loopback web service that runs natively beside Wine.
add_test(NAME windows_tests_under_wine
    COMMAND "${CMAKE_SOURCE_DIR}/scripts/with-loopback-service.sh" $<TARGET_FILE:nivolet_loopback_service_tool>
            "${CMAKE_SOURCE_DIR}/scripts/run-under-wine.sh"
            "${NIVOLET_WINDOWS_BINARY_DIR}/backend/tests/nivolet_win32_tests.exe" --gtest_brief=1)
set_tests_properties(windows_tests_under_wine PROPERTIES TIMEOUT 600)
