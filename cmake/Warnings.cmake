# orv_common: what every target of the project is compiled with, as one INTERFACE target: the
# warning set (errors when ORV_WARNINGS_AS_ERRORS is on) and, on Windows, the definitions that keep
# <windows.h> small and its min/max macros away from std::min and std::max. Code that needs a part
# of the Windows headers that WIN32_LEAN_AND_MEAN leaves out includes it itself (<shellapi.h>).
add_library(orv_common INTERFACE)
if(MSVC)
    target_compile_options(orv_common INTERFACE /W4 /utf-8)
    if(ORV_WARNINGS_AS_ERRORS)
        target_compile_options(orv_common INTERFACE /WX)
    endif()
else()
    target_compile_options(orv_common INTERFACE -Wall -Wextra -Wpedantic -Wshadow)
    if(ORV_WARNINGS_AS_ERRORS)
        target_compile_options(orv_common INTERFACE -Werror)
    endif()
    # GCC 12 reports false "may be used uninitialized" and -Wrestrict warnings inside its own
    # std::string once it optimises (in any code that concatenates strings); as errors they would
    # break every optimised build. Each target turns them off for its own sources, as it sets every
    # other warning: no library passes them on to its users.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(orv_common INTERFACE -Wno-maybe-uninitialized -Wno-restrict)
    endif()
endif()
if(WIN32)
    target_compile_definitions(orv_common INTERFACE NOMINMAX WIN32_LEAN_AND_MEAN)
endif()

# orv_set_warnings(target): links target with orv_common (for its own sources only).
function(orv_set_warnings target)
    target_link_libraries(${target} PRIVATE orv_common)
endfunction()

# The longest a test program may run under an emulator, in seconds (the slowest, the window
# tests, take well under a minute under wine).
set(ORV_EMULATOR_TEST_TIMEOUT 300 CACHE STRING "Seconds a test program may run under an emulator")

# orv_add_gtest(name SOURCES... LIBS ...): a GoogleTest program registered with CTest.
function(orv_add_gtest name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    orv_set_warnings(${name})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    if(CMAKE_CROSSCOMPILING)
        # Under an emulator (wine) every start costs much more than a test: one CTest test runs
        # the whole program, whose output names each failing case. A program that hangs fails
        # after ORV_EMULATOR_TEST_TIMEOUT seconds instead of holding up the run.
        add_test(NAME ${name} COMMAND ${name})
        set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                             TIMEOUT ${ORV_EMULATOR_TEST_TIMEOUT})
    else()
        gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
                             PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    endif()
endfunction()
