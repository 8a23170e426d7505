# Helpers shared by every folder: a library is the .cpp files of its folders,
# headers are written from the repository root ("platform/core/VString.h"),
# and a test executable is the .cpp files of its tests/ folder.
#
# The folders run one way (the order is in the README). Each library reaches
# headers through its own include root: a folder of the build tree that holds
# links to the library's own folders only. A library sees its own root and
# those of the libraries it depends on, all lower, so an include of a higher
# folder's header does not compile. scripts/layers.py checks the same order
# on the sources (it runs with the tests).

# ovak_include_root(<target> <scope> DIRS <folders>... FILES_OF <folders>...)
# Gives the target an include root of links to those folders (DIRS: the
# whole folder; FILES_OF: the folder's own headers, without its subfolders).
function(ovak_include_root target scope)
  cmake_parse_arguments(ARG "" "" "DIRS;FILES_OF" ${ARGN})
  set(root ${CMAKE_BINARY_DIR}/include-roots/${target})
  file(REMOVE_RECURSE ${root})
  foreach(dir IN LISTS ARG_DIRS)
    get_filename_component(parent ${root}/${dir} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${dir} ${root}/${dir} SYMBOLIC)
  endforeach()
  foreach(dir IN LISTS ARG_FILES_OF)
    file(MAKE_DIRECTORY ${root}/${dir})
    file(GLOB headers LIST_DIRECTORIES false CONFIGURE_DEPENDS
         ${CMAKE_SOURCE_DIR}/${dir}/*.h ${CMAKE_SOURCE_DIR}/${dir}/*.hpp)
    foreach(header IN LISTS headers)
      get_filename_component(name ${header} NAME)
      file(CREATE_LINK ${header} ${root}/${dir}/${name} SYMBOLIC)
    endforeach()
  endforeach()
  target_include_directories(${target} ${scope} ${root})
endfunction()

# Production code shares one precompiled header of the standard library:
# nine tenths of what a typical source reads before its own code is the
# standard library's headers, and parsing them was half of its compile time.
# With OVAK_WERROR a warning of production code fails the build where it is
# written (the test command sets it).
option(OVAK_PCH "Share one precompiled header of the standard library among the libraries" ON)
option(OVAK_WERROR "Build production code with -Werror" OFF)
# A library compiles its sources sixteen at a time, each batch one unit: the
# folder's own headers are read, and the inline functions and templates its
# sources share are instantiated and optimised, once a batch instead of once
# a file. Against batches of eight, the largest libraries and test programs
# took a sixth less processor time (forms 112 s against 94, the test
# programs of the forms and the runtime a fifth less). Names at file scope
# (an anonymous namespace's too) must then differ between the sources of a
# library, or of a test program: a clash fails the batch that joins them.
set(OVAK_UNITY_BATCH 16 CACHE STRING "Sources of a library compiled together (0 or 1: each alone)")

# ovak_unity_double_batch(<target>)
# A library or test program whose sources share most of their headers and
# inline code compiles them in batches of twice the usual size: against
# sixteen, forms took 84 processor-seconds instead of 95. A target named
# here must keep its file-scope names apart across twice as many neighbours.
function(ovak_unity_double_batch target)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set(batch ${OVAK_TEST_UNITY_BATCH})
  else()
    set(batch ${OVAK_UNITY_BATCH})
  endif()
  if(batch GREATER 1)
    math(EXPR size "${batch} * 2")
    set_target_properties(${target} PROPERTIES UNITY_BUILD_BATCH_SIZE ${size})
  endif()
endfunction()

# GCC collects its garbage from 128 MB of heap on: a unit of several sources
# (a batch of a library's, or of tests with gtest's templates and the
# fixtures' lambdas) takes from half a gigabyte to more than one, and its
# collections were from a twentieth to a tenth of its compile time. From
# 1 GB on it collects once or never, for a few hundred MB more at its peak.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(OVAK_COMPILER_PARAMS "--param=ggc-min-heapsize=1048576")
else()
  set(OVAK_COMPILER_PARAMS "")
endif()

# The test command compiles most libraries at -O0 (OVAK_COLD_LIBRARY_OPTIONS
# after the build type's flags): clang takes a third to a half less time on
# a unit so, and the suite barely runs their code. Sampled over a whole
# run, the project's own libraries took 52 of the suite's 734
# processor-seconds (the rest the kernel, the dynamic loader, the system's
# libraries, Python and the tests' own code): 40 in those of
# OVAK_HOT_LIBRARIES, which keep the build type's optimisation, 9 in inline
# code, 3 in all the others. With the others at -O0 the suite took 798
# (they call their inline code out of line). The cold libraries' share of
# the precompiled header is compiled with their options: a header compiled
# at another optimisation level does not fit them.
set(OVAK_COLD_LIBRARY_OPTIONS "" CACHE STRING "Compile options of the libraries not in OVAK_HOT_LIBRARIES (none: all alike)")
set(OVAK_HOT_LIBRARIES "platform_core;platform_ipc;values;language;interpreter" CACHE STRING
    "Libraries that keep the build type's optimisation when OVAK_COLD_LIBRARY_OPTIONS is set")

# ovak_pch_target([COLD])
# The libraries' shared precompiled header (ovak_pch), or with COLD the
# same header compiled with OVAK_COLD_LIBRARY_OPTIONS (ovak_pch_cold).
function(ovak_pch_target)
  cmake_parse_arguments(ARG "COLD" "" "" ${ARGN})
  set(pch ovak_pch)
  if(ARG_COLD)
    set(pch ovak_pch_cold)
  endif()
  if(NOT OVAK_PCH OR TARGET ${pch})
    return()
  endif()
  set(stub ${CMAKE_BINARY_DIR}/${pch}.cpp)
  if(NOT EXISTS ${stub})
    file(WRITE ${stub} "// the precompiled header of the libraries is built with this library\n")
  endif()
  add_library(${pch} STATIC ${stub})
  target_compile_options(${pch} PRIVATE ${OVAK_COMPILER_PARAMS})
  if(ARG_COLD)
    target_compile_options(${pch} PRIVATE ${OVAK_COLD_LIBRARY_OPTIONS})
  endif()
  target_precompile_headers(${pch} PRIVATE
    <algorithm> <array> <atomic> <chrono> <cmath> <condition_variable> <cstddef> <cstdint> <cstdio>
    <cstdlib> <cstring> <deque> <filesystem> <fstream> <functional> <limits> <map> <memory> <mutex>
    <new> <optional> <set> <sstream> <string> <string_view> <system_error> <thread> <unordered_map>
    <utility> <vector>)
endfunction()

# Compile options and the shared precompiled header of one production target.
# An executable of production sources gets the options without the header:
# it is compiled as position-independent executable code, and a header
# compiled for libraries does not fit it.
function(ovak_production_setup target)
  target_compile_options(${target} PRIVATE ${OVAK_COMPILER_PARAMS})
  if(OVAK_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  get_target_property(type ${target} TYPE)
  set(pch ovak_pch)
  if(OVAK_COLD_LIBRARY_OPTIONS AND NOT type STREQUAL "EXECUTABLE" AND NOT target IN_LIST OVAK_HOT_LIBRARIES)
    target_compile_options(${target} PRIVATE ${OVAK_COLD_LIBRARY_OPTIONS})
    set(pch ovak_pch_cold)
  endif()
  if(OVAK_PCH AND NOT type STREQUAL "EXECUTABLE")
    if(pch STREQUAL "ovak_pch_cold")
      ovak_pch_target(COLD)
    else()
      ovak_pch_target()
    endif()
    target_precompile_headers(${target} REUSE_FROM ${pch})
  endif()
  if(OVAK_UNITY_BATCH GREATER 1 AND NOT type STREQUAL "EXECUTABLE")
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${OVAK_UNITY_BATCH})
    # In a batch, a class of one file that derives from a class in another
    # file's anonymous namespace is one unit's, and GCC warns of it.
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
endfunction()

# The libraries are static archives; in a sanitizer build they are shared
# objects: the sanitizers' checks and their data make a library's code
# several times larger, and each test program carrying its own copy of all
# of it filled tens of gigabytes.
if(SANITIZE)
  set(OVAK_LIBRARY_KIND SHARED)
else()
  set(OVAK_LIBRARY_KIND STATIC)
endif()

# ovak_library(<target> [DIRS <folders>...] [FILES_OF <folders>...]
#              [DEPS <targets>...] [UP <headers>...])
# DIRS: folders (from the repository root) whose sources, recursively, make
# the library (default: this folder); FILES_OF: folders whose own files
# only, without their subfolders, belong to it too. DEPS: the lower
# libraries it uses. UP: the headers of higher folders it still includes
# (the pairs that scripts/layers-allowed.txt lists, each through one
# interface); the library sees those headers and nothing else above it.
function(ovak_library target)
  cmake_parse_arguments(ARG "" "" "DIRS;FILES_OF;DEPS;UP" ${ARGN})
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
  add_library(${target} ${OVAK_LIBRARY_KIND} ${srcs})
  ovak_include_root(${target} PUBLIC DIRS ${ARG_DIRS} FILES_OF ${ARG_FILES_OF})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  ovak_production_setup(${target})
  if(ARG_UP)
    # Until its last upward include is gone the library sees the few higher
    # headers it still includes, through a root of links to those files. They
    # are interface only (virtual calls and inline code): it links nothing of
    # them, so the libraries form no cycle.
    set(root ${CMAKE_BINARY_DIR}/include-roots/${target}-up)
    file(REMOVE_RECURSE ${root})
    foreach(header IN LISTS ARG_UP)
      get_filename_component(parent ${root}/${header} DIRECTORY)
      file(MAKE_DIRECTORY ${parent})
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${header} ${root}/${header} SYMBOLIC)
    endforeach()
    target_include_directories(${target} PRIVATE ${root})
  endif()
endfunction()

# ovak_headers(<target> DIRS <folders>...)
# A folder of headers only (the least interface of a subsystem not built
# yet): a library without code, for the include root of its users.
function(ovak_headers target)
  cmake_parse_arguments(ARG "" "" "DIRS;DEPS" ${ARGN})
  add_library(${target} INTERFACE)
  ovak_include_root(${target} INTERFACE DIRS ${ARG_DIRS})
  target_link_libraries(${target} INTERFACE ${ARG_DEPS})
endfunction()

# Test code is compiled for a quick build rather than for speed (the
# libraries it exercises keep their optimisation), and every test source
# shares one precompiled header of the test framework and the standard
# library: together they more than halve the suite's compile time.
set(OVAK_TEST_COMPILE_OPTIONS "-O0;-g1" CACHE STRING "Compile options of the test executables")
option(OVAK_TEST_PCH "Share one precompiled header among the test executables" ON)
# A test executable compiles its sources in batches of this many files, each
# batch one translation unit: the framework's and the libraries' headers are
# read once a batch instead of once a file. 0 or 1 compiles every file alone.
set(OVAK_TEST_UNITY_BATCH 16 CACHE STRING "Sources of a test executable compiled together (0 or 1: each alone)")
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
  target_compile_options(ovak_test_pch PRIVATE ${OVAK_TEST_COMPILE_OPTIONS} ${OVAK_COMPILER_PARAMS})
  target_precompile_headers(ovak_test_pch PRIVATE
    <gtest/gtest.h> <gmock/gmock.h>
    <algorithm> <atomic> <chrono> <cstdint> <cstring> <filesystem> <fstream>
    <functional> <map> <memory> <mutex> <set> <sstream> <string> <thread>
    <unordered_map> <utility> <vector>)
endfunction()

# Compile options and the shared precompiled header of one test target.
function(ovak_test_compile_setup target)
  target_compile_options(${target} PRIVATE ${OVAK_TEST_COMPILE_OPTIONS} ${OVAK_COMPILER_PARAMS})
  if(OVAK_TEST_PCH)
    ovak_test_pch_target()
    target_precompile_headers(${target} REUSE_FROM ovak_test_pch)
  endif()
endfunction()

# The limit of one test program's run (ctest's TIMEOUT): only a hang reaches
# it, since the tests' waits end on their conditions. A sanitized program
# runs several times slower, a loaded machine slower still: the longest
# shard of the sample's screen tests took 1,260 s under the thread
# sanitizer with its four processors over-committed, and an address
# sanitized run of it was stopped at a limit of 1,800 s. A hung program is
# still stopped, an hour on.
if(SANITIZE)
  set(OVAK_TEST_TIMEOUT 3600)
else()
  set(OVAK_TEST_TIMEOUT 600)
endif()

# Test programs whose tests mostly wait (for windows, timers, servers and
# child processes) rather than compute: each runs as that many processes at
# once, every one with its share of the tests (GoogleTest's shards), so that
# one long program does not hold the end of a run.
set(OVAK_TEST_SHARDS "test_forms_runtime=4;test_app_usermode=2;test_web_e2e=2;test_clientserver_legacy=2;test_app_sample=6;test_app_serve=3"
    CACHE STRING "Test programs run as several shards: name=count, separated by semicolons")

# The longest entries of the suite, with the seconds that each of their
# processes (each shard) took on two processors: ctest starts the costliest
# first. A fresh clone has no times of its own (ctest keeps those of the
# last run in the build folder and uses them instead): in the order the
# folders add their tests, programs of a minute or two came last and held
# the end of the run while the processors idled. The figures need only keep
# their order roughly; an entry not listed costs nothing.
set(OVAK_TEST_COSTS
    "test_app_sample=250;test_app_serve=150;test_web_e2e=90;test_app_run=60;test_app_startup=50;test_forms_runtime=45"
    "test_maintenance=45;layers_check_test=40;test_app_usermode=40;test_app_dialogs=35;test_clientserver_server=35"
    "test_compiler_z8c=30;test_app_remote=30;test_values=30;errornumbers_test=30;test_clientserver_legacy=30"
    "test_gui_gtk=25;errors_page_check=25;errors_page_check_test=25;test_importexport=140;test_network_server=20"
    "test_coreruntime=20;test_app_e2e=20;guide_examples=20;test_formeditor=20")

# ovak_test_cost(<test> [<program>])
# The COST of a test from OVAK_TEST_COSTS, by its program's name (default:
# the test's own).
function(ovak_test_cost test)
  set(program ${test})
  if(ARGC GREATER 1)
    set(program ${ARGV1})
  endif()
  foreach(entry IN LISTS OVAK_TEST_COSTS)
    if(entry MATCHES "^${program}=([0-9]+)$")
      set_tests_properties(${test} PROPERTIES COST ${CMAKE_MATCH_1})
    endif()
  endforeach()
endfunction()

# ovak_tests(<target> LIBS <targets>... [DIR <dir>] [EXCLUDE <subfolders>...]
#            [SOURCES <files>...])
# One test executable from the .cpp files of DIR (default: this folder), or
# from the SOURCES given.
function(ovak_tests target)
  cmake_parse_arguments(ARG "" "DIR" "LIBS;EXCLUDE;SOURCES" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  if(ARG_SOURCES)
    set(srcs ${ARG_SOURCES})
  else()
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  endif()
  # EXCLUDE: subfolders that make a test program of their own.
  foreach(sub IN LISTS ARG_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "^${ARG_DIR}/${sub}/")
  endforeach()
  if(NOT srcs)
    return()
  endif()
  add_executable(${target} ${srcs})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} ovak_test_main GTest::gmock GTest::gtest Threads::Threads)
  # Tests stand outside the order: they reach their own support code and any
  # header of the libraries they link from the repository root.
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  ovak_test_compile_setup(${target})
  if(OVAK_TEST_UNITY_BATCH GREATER 1)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${OVAK_TEST_UNITY_BATCH})
    # In a batch, a fixture in an anonymous namespace of one file is a member
    # of the whole unit, and GCC warns of every test class derived from it.
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
  target_compile_definitions(${target} PRIVATE OVAK_TEST_DATA_DIR="${ARG_DIR}/data" OVAK_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  set(shards 1)
  foreach(entry IN LISTS OVAK_TEST_SHARDS)
    if(entry MATCHES "^${target}=([0-9]+)$")
      set(shards ${CMAKE_MATCH_1})
    endif()
  endforeach()
  if(shards GREATER 1)
    math(EXPR last "${shards} - 1")
    foreach(index RANGE ${last})
      add_test(NAME ${target}_${index} COMMAND ${target} --gtest_brief=1)
      # The shards start first, the longest program's first (OVAK_TEST_COSTS;
      # a program left out of it, by the number of its shards): run in the
      # order the folders add their tests, they came halfway through the
      # suite and held its end.
      math(EXPR cost "${shards} * 10")
      set_tests_properties(${target}_${index} PROPERTIES TIMEOUT ${OVAK_TEST_TIMEOUT} COST ${cost}
        ENVIRONMENT "TZ=UTC;LANG=C.UTF-8;GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}")
      ovak_test_cost(${target}_${index} ${target})
    endforeach()
  else()
    add_test(NAME ${target} COMMAND ${target} --gtest_brief=1)
    set_tests_properties(${target} PROPERTIES ENVIRONMENT "TZ=UTC;LANG=C.UTF-8" TIMEOUT ${OVAK_TEST_TIMEOUT})
    ovak_test_cost(${target})
  endif()
endfunction()

# ovak_interp_harness_library()
# The interpreter harness of the tests (tokenizer, language definition with
# the command themes installed, database fakes), tests/interpreter/support:
# made by the interpreter's tests, or by the fuzz folder in a build without
# the tests, for the tags parser's target.
function(ovak_interp_harness_library)
  if(TARGET ovak_interp_harness)
    return()
  endif()
  set(support ${CMAKE_SOURCE_DIR}/tests/interpreter/support)
  add_library(ovak_interp_harness STATIC ${support}/InterpreterHarness.cpp)
  target_include_directories(ovak_interp_harness PUBLIC ${support} ${CMAKE_SOURCE_DIR})
  target_compile_definitions(ovak_interp_harness PRIVATE OVAK_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  target_link_libraries(ovak_interp_harness PUBLIC coreruntime interpreter language values database opening methods
                        platform_mac platform_core toolbox GTest::gtest)
endfunction()

# ovak_fuzz_target(<name> SOURCE <file> LIBS <targets>... SEEDS <dir>)
# With -DFUZZ=ON (clang) a libFuzzer binary that a test runs for a few
# seconds; otherwise an entry of the one replay program (fuzz_replay), which
# a test runs over the target's seeds (ovak_fuzz_replay_table writes its
# table of entries once every target is added).
function(ovak_fuzz_target name)
  cmake_parse_arguments(ARG "" "SOURCE;SEEDS" "LIBS" ${ARGN})
  set(exe fuzz_${name})
  if(FUZZ)
    add_executable(${exe} ${ARG_SOURCE})
    target_compile_options(${exe} PRIVATE -fsanitize=fuzzer)
    target_link_options(${exe} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${exe} PRIVATE ${ARG_LIBS})
    # libFuzzer adds the inputs it finds to its first corpus folder: one in
    # the build folder, so that the seeds in the source tree stay as they are.
    set(corpus ${CMAKE_CURRENT_BINARY_DIR}/corpus/${name})
    file(MAKE_DIRECTORY ${corpus})
    # The files the target writes go to a folder of the build's, the inputs
    # that fail it too (never into the source tree or the working folder).
    set(scratch ${CMAKE_CURRENT_BINARY_DIR}/scratch/${name})
    file(MAKE_DIRECTORY ${scratch})
    add_test(NAME ${exe} COMMAND ${exe} -max_total_time=5 -rss_limit_mb=2048 -artifact_prefix=${scratch}/ ${corpus}
                                 ${ARG_SEEDS})
  else()
    # Every target is one source in one replay program: a program of its
    # own each was a link of most of the libraries each (a hundred links,
    # two gigabytes). Its entry point takes the target's name, and the
    # harness is compiled as test code is, on the tests' precompiled header
    # (the readers it drives keep their optimisation).
    if(NOT TARGET fuzz_replay)
      add_executable(fuzz_replay ${CMAKE_SOURCE_DIR}/fuzz/replay_main.cpp
                     ${CMAKE_CURRENT_BINARY_DIR}/fuzz_replay_targets.cpp)
      target_include_directories(fuzz_replay PRIVATE ${CMAKE_SOURCE_DIR})
      if(OVAK_TESTS)
        ovak_test_compile_setup(fuzz_replay)
      endif()
    endif()
    target_sources(fuzz_replay PRIVATE ${ARG_SOURCE})
    set_source_files_properties(${ARG_SOURCE} PROPERTIES COMPILE_DEFINITIONS "LLVMFuzzerTestOneInput=ovak_fuzz_${name}")
    target_link_libraries(fuzz_replay PRIVATE ${ARG_LIBS})
    set_property(GLOBAL APPEND PROPERTY OVAK_FUZZ_REPLAY_NAMES ${name})
    if(OVAK_TESTS)
      add_test(NAME ${exe} COMMAND fuzz_replay ${name} ${ARG_SEEDS})
    endif()
  endif()
  # Undefined behaviour stops a fuzz run (in a build with -fsanitize=undefined).
  if(TEST ${exe})
    set_tests_properties(${exe} PROPERTIES ENVIRONMENT "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1;TZ=UTC;LANG=C.UTF-8")
    if(FUZZ)
      # The test command's suppressions of the system libraries' own leaks
      # (tests/sanitizers/); the files the target writes stay in its folder.
      set(supp ${CMAKE_SOURCE_DIR}/tests/sanitizers)
      set_property(TEST ${exe} APPEND PROPERTY ENVIRONMENT
        "LSAN_OPTIONS=suppressions=${supp}/lsan.supp:print_suppressions=0:use_unaligned=1" "TMPDIR=${scratch}")
    endif()
  endif()
endfunction()

# ovak_fuzz_replay_table()
# The replay program's table of its targets' names and entry points, written
# once every target is added (rewritten only when it changes).
function(ovak_fuzz_replay_table)
  if(NOT TARGET fuzz_replay)
    return()
  endif()
  get_property(names GLOBAL PROPERTY OVAK_FUZZ_REPLAY_NAMES)
  set(declarations "")
  set(entries "")
  foreach(name IN LISTS names)
    string(APPEND declarations "extern \"C\" int ovak_fuzz_${name}(const uint8_t* data, size_t size);\n")
    string(APPEND entries "    {\"${name}\", &ovak_fuzz_${name}},\n")
  endforeach()
  file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/fuzz_replay_targets.cpp CONTENT
"// The fuzz targets of the replay program (written by the build).
#include <cstddef>
#include <cstdint>

#include \"fuzz/ReplayTargets.h\"

${declarations}
const OvakFuzzTarget kOvakFuzzTargets[] = {
${entries}    {nullptr, nullptr},
};
" @ONLY)
endfunction()

# ovak_tests_by_subfolder(<prefix> LIBS <targets>... [JOIN] [OWN <subfolders>...])
# One test executable per subfolder of this tests/ folder (test_<prefix>_<sub>),
# so that topics build and fail on their own. "data" holds fixtures and
# "tool" small programs that the folder's CMakeLists builds itself.
# Subfolders "data" (fixtures), "tool" (helper programs) and "support"
# (code shared by several test executables) make no executable.
# With JOIN the subfolders make one executable (test_<prefix>) instead: a
# test program's compile starts with a second of fixed work (the framework's
# precompiled header, the common headers) and ends with a link, which small
# topics paid once each. A subfolder named in OWN or, as its program's name,
# in the folder's CMakeLists.txt, one with fixtures of its own (a "data"
# folder), one whose sources name their fixture folder and one
# that sets up the whole process for its tests (a global test environment)
# keep an executable of their own.
function(ovak_tests_by_subfolder prefix)
  cmake_parse_arguments(ARG "JOIN" "" "LIBS;OWN" ${ARGN})
  file(READ ${CMAKE_CURRENT_LIST_FILE} list_text)
  file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  set(joined)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${child})
      get_filename_component(sub ${child} NAME)
      if(NOT sub STREQUAL "data" AND NOT sub STREQUAL "tool" AND NOT sub STREQUAL "support" AND NOT sub STREQUAL "fake")
        set(own ON)
        # A topic the folder's build names (test_<prefix>_<sub>: libraries,
        # definitions, properties of its own) keeps its program.
        string(REGEX MATCH "test_${prefix}_${sub}([^A-Za-z0-9_]|$)" named "${list_text}")
        if(ARG_JOIN AND NOT sub IN_LIST ARG_OWN AND NOT named AND NOT IS_DIRECTORY ${child}/data)
          file(GLOB_RECURSE found CONFIGURE_DEPENDS ${child}/*.cpp)
          file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${child}/*.h)
          set(own OFF)
          foreach(src IN LISTS found headers)
            file(READ ${src} text)
            string(FIND "${text}" "OVAK_TEST_DATA_DIR" at)
            string(FIND "${text}" "AddGlobalTestEnvironment" env)
            if(NOT at EQUAL -1 OR NOT env EQUAL -1)
              set(own ON)
            endif()
          endforeach()
          if(NOT own)
            list(APPEND joined ${found})
          endif()
        endif()
        if(own)
          ovak_tests(test_${prefix}_${sub} LIBS ${ARG_LIBS} DIR ${child})
        endif()
      endif()
    endif()
  endforeach()
  if(joined)
    ovak_tests(test_${prefix} LIBS ${ARG_LIBS} SOURCES ${joined})
  endif()
endfunction()
