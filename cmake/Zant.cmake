# Helpers that keep every folder's CMakeLists.txt to a line or two.
#
#   zant_library(<name> [DEPS <targets>...] [SYSTEM <targets>...] [EXCLUDE <files>...]
#                [NO_UNITY <files>...])
#     One static library made of every .cpp below the calling folder (but the
#     excluded ones), in the layer cmake/Layers.cmake gives it. Its sources are
#     compiled in batches (a unity build, see ZANT_UNITY_BUILD); NO_UNITY names
#     the files that must be compiled alone.
#   A sub-folder with a CMakeLists.txt of its own is a library or test of its
#   own: its sources are left out of the folder above.
#   zant_test(<name> [DEPS <targets>...] [NO_UNITY <files>...] [DRAWN_SHARDS <n>])
#     One GoogleTest executable made of every .cpp below the calling folder,
#     its sources compiled in batches as a library's are. CTest runs it as
#     one process (<name>); with DRAWN_SHARDS, its drawn tests (test suites
#     named ...Gpu...) run apart, in n processes that each take every n-th of
#     them (<name>.drawn_1of<n> ... <name>.drawn_<n>of<n>).
#   zant_benchmark(<name> SOURCES <files>... [DEPS <targets>...])
#     One Google Benchmark executable.

include(${CMAKE_CURRENT_LIST_DIR}/Layers.cmake)

# Every .cpp below the calling folder, but those of sub-folders that have a
# CMakeLists.txt of their own.
function(zant_folder_sources out)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB_RECURSE lists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(list IN LISTS lists)
    get_filename_component(folder ${list} DIRECTORY)
    list(FILTER sources EXCLUDE REGEX "^${folder}/")
  endforeach()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# What every executable of the project links beside its own libraries.
function(zant_executable_defaults name)
  if(TARGET zant_sanitizer_suppressions)
    target_link_libraries(${name} PRIVATE zant_sanitizer_suppressions)
  endif()
endfunction()

# Unity build: a library's or test program's sources are compiled a batch at a time, each batch
# one translation unit that includes its files in turn, so the headers they
# share are read and compiled once a batch instead of once a file. A new file
# joins its library's batches by itself. A file that cannot share a unit with
# the others (its file-scope helpers or constants clash with another file's
# names, or it relies on a macro or a `using` that must not reach the next
# file) is named in its library's NO_UNITY list; a file given compile options
# or definitions of its own is left out by CMake itself. GCC's warning of a
# class whose member or base lies in an anonymous namespace is meant for
# headers, and in a batch every source is an included file: it is off in the
# batches (the one-file build still gives it). Configure with
# -DZANT_UNITY_BUILD=OFF to compile every file alone, as a check that each
# file includes what it uses.
function(zant_unity_build name)
  cmake_parse_arguments(ARG "" "" "NO_UNITY" ${ARGN})
  set_target_properties(${name} PROPERTIES UNITY_BUILD ${ZANT_UNITY_BUILD}
                                           UNITY_BUILD_BATCH_SIZE ${ZANT_UNITY_BATCH_SIZE})
  if(ZANT_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${name} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
  endif()
  foreach(file IN LISTS ARG_NO_UNITY)
    get_filename_component(file ${file} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    if(NOT EXISTS ${file})
      message(SEND_ERROR "${name}: NO_UNITY names ${file}, which does not exist")
    endif()
    set_source_files_properties(${file} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()

function(zant_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;SYSTEM;EXCLUDE;NO_UNITY" ${ARGN})
  zant_layer_of(${name} layer)
  zant_folder_sources(sources)
  foreach(excluded IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
  endforeach()
  if(NOT sources)
    # A folder whose sources have not come yet: headers only.
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  else()
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_SYSTEM})
    zant_unity_build(${name} NO_UNITY ${ARG_NO_UNITY})
    set(own_deps_only TRUE)
    foreach(dep IN LISTS ARG_DEPS)
      if(NOT dep MATCHES "^zant_")
        set(own_deps_only FALSE)
      endif()
    endforeach()
    if(NOT ARG_SYSTEM AND own_deps_only)
      zant_use_pch(${name} zant_pch_host)
    endif()
  endif()
  set_property(TARGET ${name} PROPERTY ZANT_LAYER ${layer})
  set_property(GLOBAL APPEND PROPERTY ZANT_LIBRARIES ${name})
endfunction()

# Fails the configuration when a library links one of its own layer or above
# (cmake/Layers.cmake). Runs once every folder is read, so it also sees links
# added with target_link_libraries after the library was made.
function(zant_check_layers)
  get_property(libraries GLOBAL PROPERTY ZANT_LIBRARIES)
  foreach(library IN LISTS libraries)
    get_target_property(layer ${library} ZANT_LAYER)
    get_target_property(type ${library} TYPE)
    set(links "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${library} LINK_LIBRARIES)
      if(direct)
        list(APPEND links ${direct})
      endif()
    endif()
    get_target_property(interface ${library} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND links ${interface})
    endif()
    list(REMOVE_DUPLICATES links)
    foreach(link IN LISTS links)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      if(NOT TARGET ${link})
        continue()
      endif()
      get_target_property(linkLayer ${link} ZANT_LAYER)
      if(linkLayer AND NOT linkLayer LESS layer)
        message(SEND_ERROR "${library} (layer ${layer}) links ${link} (layer ${linkLayer}): a library links "
                           "only libraries of a lower layer (cmake/Layers.cmake)")
      endif()
    endforeach()
  endforeach()
endfunction()
cmake_language(DEFER CALL zant_check_layers)

function(zant_test name)
  cmake_parse_arguments(ARG "" "DRAWN_SHARDS" "DEPS;NO_UNITY" ${ARGN})
  zant_folder_sources(sources)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  # Batched as the libraries are: each test file compiled alone pays some
  # seconds for GoogleTest's code before its own.
  zant_unity_build(${name} NO_UNITY ${ARG_NO_UNITY})
  zant_test_compile_options(${name})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} zant_test_support GTest::gtest GTest::gmock)
  zant_test_precompiled_headers(${name})
  zant_executable_defaults(${name})
  zant_test_shards(${name} "${ARG_DRAWN_SHARDS}")
endfunction()

# The tests' own sources are most of the build: they are compiled without
# optimisation and with line tables only, which takes a third less processor
# time than -O1 and keeps file and line in every stack trace. The libraries
# they drive keep the build type's flags, so what is tested is what ships.
function(zant_test_compile_options name)
  target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo>:-O0> $<$<CONFIG:RelWithDebInfo>:-g1>)
endfunction()

# Precompiled headers. The standard library's headers (and GoogleTest's, in a
# test) are much of what a source reads before its own code: they are
# compiled once, in a host target whose flags are those of the targets that
# use it, and every unit of those targets starts from that. The optimised
# code (libraries, benchmarks, fuzz replays) and the tests (-O0) have a host
# each; a library that compiles with flags of an outside package (SYSTEM) or
# links one (DEPS beyond the project's own) reads the headers itself, since
# such flags may change what the headers say. GCC reads a precompiled header
# whose flags differ from a unit's as the plain header instead, and says so
# ("not used because"), a warning that is not made an error: the unit is
# still right, only slower.
set(ZANT_PRECOMPILED_HEADERS
  <algorithm> <array> <atomic> <chrono> <cstdint> <cstdio> <cstdlib> <cstring> <filesystem>
  <functional> <map> <memory> <mutex> <optional> <set> <sstream> <string> <thread> <tuple>
  <unordered_map> <variant> <vector>)
set(ZANT_TEST_PRECOMPILED_HEADERS <gtest/gtest.h> <gmock/gmock.h> ${ZANT_PRECOMPILED_HEADERS})

function(zant_pch_host name headers)
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp "// The host of a precompiled header.\n")
  add_library(${name} OBJECT ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
  if(ZANT_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${name} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
  endif()
  target_precompile_headers(${name} PRIVATE ${headers})
endfunction()

# Made once, in the top CMakeLists.txt before the source folders.
function(zant_pch_host_optimised)
  if(ZANT_PCH)
    zant_pch_host(zant_pch_host "${ZANT_PRECOMPILED_HEADERS}")
  endif()
endfunction()

# Made once, in tests/CMakeLists.txt before the test folders.
function(zant_test_pch_host)
  if(ZANT_PCH)
    zant_pch_host(zant_test_pch_host "${ZANT_TEST_PRECOMPILED_HEADERS}")
    zant_test_compile_options(zant_test_pch_host)
    target_link_libraries(zant_test_pch_host PRIVATE GTest::gtest GTest::gmock)
  endif()
endfunction()

# `host`: zant_pch_host or zant_test_pch_host.
function(zant_use_pch name host)
  if(TARGET ${host})
    target_precompile_headers(${name} REUSE_FROM ${host})
    target_compile_options(${name} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wno-error=invalid-pch>)
  endif()
endfunction()

function(zant_test_precompiled_headers name)
  zant_use_pch(${name} zant_test_pch_host)
endfunction()

# A test program's CTest entries. Its tests run in one process, which pays
# the program's start (its shared libraries, the X connection, GoogleTest's
# set-up) once instead of once a test; a test leaves the process's shared
# state as it found it (see CONTRIBUTING.md). The drawn tests (suites named
# ...Gpu...) cost seconds each on the software renderer: a program with many
# runs them apart, in `drawn_shards` processes that GoogleTest's own sharding
# gives every n-th of them, so that parallel jobs share them out. The shared
# test main names every failed test again, with its failures, at the end of
# the output, and CTestCustom.cmake keeps a long output's end (see
# zant_test_output_limits).
function(zant_test_shards name drawn_shards)
  set(environment "ZANT_MESSAGEBOX=stderr;SDL_AUDIODRIVER=dummy")
  if(drawn_shards STREQUAL "")
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}" LABELS unit)
    return()
  endif()
  if(NOT drawn_shards MATCHES "^[1-9][0-9]*$")
    message(SEND_ERROR "${name}: DRAWN_SHARDS ${drawn_shards} is not a count")
    return()
  endif()
  set(drawn "*Gpu*.*")
  add_test(NAME ${name} COMMAND ${name} --gtest_filter=-${drawn})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}" LABELS unit)
  foreach(index RANGE 1 ${drawn_shards})
    math(EXPR shard "${index} - 1")
    set(test ${name}.drawn_${index}of${drawn_shards})
    add_test(NAME ${test} COMMAND ${name} --gtest_filter=${drawn})
    set_tests_properties(${test} PROPERTIES
      ENVIRONMENT "${environment};GTEST_TOTAL_SHARDS=${drawn_shards};GTEST_SHARD_INDEX=${shard}" LABELS unit)
  endforeach()
endfunction()

# A failed test program prints every test it ran: ctest --output-on-failure
# shows up to 1 MiB of it, and of a longer one the start and the end, where
# the failed tests are named again with their failures.
function(zant_test_output_limits)
  file(WRITE ${CMAKE_BINARY_DIR}/CTestCustom.cmake
       "set(CTEST_CUSTOM_MAXIMUM_FAILED_TEST_OUTPUT_SIZE 1048576)\n"
       "set(CTEST_CUSTOM_TEST_OUTPUT_TRUNCATION middle)\n")
endfunction()

function(zant_benchmark name)
  cmake_parse_arguments(ARG "GAME_ENGINE" "" "SOURCES;DEPS" ${ARGN})
  find_package(benchmark REQUIRED)
  if(ARG_GAME_ENGINE)
    # One game engine for every case and repetition, taken down by the
    # benchmark's own main after the last.
    add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/bench/game_engine_main.cpp)
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  else()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark_main)
  endif()
  zant_use_pch(${name} zant_pch_host)
  zant_executable_defaults(${name})
endfunction()
