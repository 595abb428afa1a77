# Helpers that keep every folder's CMakeLists.txt to a line or two.
#
#   zant_library(<name> [DEPS <targets>...] [SYSTEM <targets>...])
#     One static library made of every .cpp below the calling folder.
#   zant_test(<name> [DEPS <targets>...])
#     One GoogleTest executable made of every .cpp below the calling folder,
#     registered with CTest test by test.
#   zant_benchmark(<name> SOURCES <files>... [DEPS <targets>...])
#     One Google Benchmark executable.

# What every executable of the project links beside its own libraries.
function(zant_executable_defaults name)
  if(TARGET zant_sanitizer_suppressions)
    target_link_libraries(${name} PRIVATE zant_sanitizer_suppressions)
  endif()
endfunction()

function(zant_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;SYSTEM" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    # A folder whose sources have not come yet: headers only.
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_SYSTEM})
endfunction()

function(zant_test name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} zant_test_support GTest::gtest GTest::gmock)
  zant_executable_defaults(${name})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "ZANT_MESSAGEBOX=stderr;SDL_AUDIODRIVER=dummy")
endfunction()

function(zant_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark_main)
  zant_executable_defaults(${name})
endfunction()
