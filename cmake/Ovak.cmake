# Helpers shared by every folder: a library is the .cpp files of its folder
# (recursively), public headers are reached from the repository root
# ("platform/core/VString.h"), and a test executable is the .cpp files of its
# tests/ folder.

# ovak_library(<target> [DIRS <folders>...] [FILES_OF <folders>...] [DEPS <targets>...])
# DIRS: folders (from the repository root) whose sources, recursively, make
# the library (default: this folder); FILES_OF: folders whose own files
# only, without their subfolders, belong to it too.
function(ovak_library target)
  cmake_parse_arguments(ARG "" "" "DIRS;FILES_OF;DEPS" ${ARGN})
  if(NOT ARG_DIRS AND NOT ARG_FILES_OF)
    file(RELATIVE_PATH here ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    set(ARG_DIRS ${here})
  endif()
  set(srcs)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
         ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.c)
    list(APPEND srcs ${found})
  endforeach()
  foreach(dir IN LISTS ARG_FILES_OF)
    file(GLOB found CONFIGURE_DEPENDS
         ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.c)
    list(APPEND srcs ${found})
  endforeach()
  if(NOT srcs)
    # A folder of headers only so far: the library still exists for its users.
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${target}_empty.cpp)
    if(NOT EXISTS ${stub})
      file(WRITE ${stub} "// no sources yet\n")
    endif()
    set(srcs ${stub})
  endif()
  add_library(${target} STATIC ${srcs})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  # The folders name each other (static-library cycles): the linker is given
  # the cycle several times so that objects pulled in late still resolve.
  set_target_properties(${target} PROPERTIES LINK_INTERFACE_MULTIPLICITY 6)
endfunction()

# Test code is compiled for a quick build rather than for speed (the
# libraries it exercises keep their optimisation), and every test source
# shares one precompiled header of the test framework and the standard
# library: together they more than halve the suite's compile time.
set(OVAK_TEST_COMPILE_OPTIONS "-O0;-g1" CACHE STRING "Compile options of the test executables")
option(OVAK_TEST_PCH "Share one precompiled header among the test executables" ON)

function(ovak_test_pch_target)
  if(NOT OVAK_TEST_PCH OR TARGET ovak_test_pch)
    return()
  endif()
  set(stub ${CMAKE_BINARY_DIR}/ovak_test_pch.cpp)
  if(NOT EXISTS ${stub})
    file(WRITE ${stub} "// the precompiled header of the tests is built with this program\nint main() { return 0; }\n")
  endif()
  # An executable, so that the header is compiled as position-independent
  # executable code like the tests that reuse it.
  add_executable(ovak_test_pch ${stub})
  target_link_libraries(ovak_test_pch PRIVATE GTest::gmock GTest::gtest Threads::Threads)
  target_compile_options(ovak_test_pch PRIVATE ${OVAK_TEST_COMPILE_OPTIONS})
  target_precompile_headers(ovak_test_pch PRIVATE
    <gtest/gtest.h> <gmock/gmock.h>
    <algorithm> <atomic> <chrono> <cstdint> <cstring> <filesystem> <fstream>
    <functional> <map> <memory> <mutex> <set> <sstream> <string> <thread>
    <unordered_map> <utility> <vector>)
endfunction()

# Compile options and the shared precompiled header of one test target.
function(ovak_test_compile_setup target)
  target_compile_options(${target} PRIVATE ${OVAK_TEST_COMPILE_OPTIONS})
  if(OVAK_TEST_PCH)
    ovak_test_pch_target()
    target_precompile_headers(${target} REUSE_FROM ovak_test_pch)
  endif()
endfunction()

# ovak_tests(<target> LIBS <targets>... [DIR <dir>])
# One test executable from the .cpp files of DIR (default: this folder).
function(ovak_tests target)
  cmake_parse_arguments(ARG "" "DIR" "LIBS" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${target} ${srcs})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main Threads::Threads)
  ovak_test_compile_setup(${target})
  target_compile_definitions(${target} PRIVATE OVAK_TEST_DATA_DIR="${ARG_DIR}/data" OVAK_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  add_test(NAME ${target} COMMAND ${target} --gtest_brief=1)
  set_tests_properties(${target} PROPERTIES ENVIRONMENT "TZ=UTC;LANG=C.UTF-8" TIMEOUT 600)
endfunction()

# ovak_fuzz_target(<name> SOURCE <file> LIBS <targets>... SEEDS <dir>)
# With -DFUZZ=ON (clang) a libFuzzer binary that a test runs for a few
# seconds; otherwise a plain replay binary that a test runs over the seeds.
function(ovak_fuzz_target name)
  cmake_parse_arguments(ARG "" "SOURCE;SEEDS" "LIBS" ${ARGN})
  set(exe fuzz_${name})
  if(FUZZ)
    add_executable(${exe} ${ARG_SOURCE})
    target_compile_options(${exe} PRIVATE -fsanitize=fuzzer)
    target_link_options(${exe} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${exe} PRIVATE ${ARG_LIBS})
    add_test(NAME ${exe} COMMAND ${exe} -max_total_time=5 -rss_limit_mb=1024 ${ARG_SEEDS})
  else()
    add_executable(${exe} ${ARG_SOURCE} ${CMAKE_SOURCE_DIR}/fuzz/replay_main.cpp)
    target_link_libraries(${exe} PRIVATE ${ARG_LIBS})
    if(OVAK_TESTS)
      add_test(NAME ${exe} COMMAND ${exe} ${ARG_SEEDS})
    endif()
  endif()
endfunction()

# ovak_tests_by_subfolder(<prefix> LIBS <targets>...)
# One test executable per subfolder of this tests/ folder (test_<prefix>_<sub>),
# so that topics build and fail on their own. "data" holds fixtures and
# "tool" small programs that the folder's CMakeLists builds itself.
# Subfolders "data" (fixtures), "tool" (helper programs) and "support"
# (code shared by several test executables) make no executable.
function(ovak_tests_by_subfolder prefix)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${child})
      get_filename_component(sub ${child} NAME)
      if(NOT sub STREQUAL "data" AND NOT sub STREQUAL "tool" AND NOT sub STREQUAL "support")
        ovak_tests(test_${prefix}_${sub} LIBS ${ARG_LIBS} DIR ${child})
      endif()
    endif()
  endforeach()
endfunction()
