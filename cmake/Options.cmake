# Compiler flags shared by every target of the project.

add_compile_options(-Wall -Wextra)
# The engine's operator new returns null when a heap is exhausted; -fcheck-new
# makes a new-expression test the result and skip the constructor.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fcheck-new>)
if(ZANT_WERROR)
  add_compile_options(-Werror)
endif()
# Full debug information is for a debugger; a build that nobody debugs (CI's)
# keeps only what a crash report and a sanitizer's stack trace read, file,
# line and function, for a smaller share of the compile and most of the link.
if(ZANT_DEBUG_INFO STREQUAL "lines")
  add_compile_options(-g1)
elseif(NOT ZANT_DEBUG_INFO STREQUAL "full")
  message(FATAL_ERROR "ZANT_DEBUG_INFO must be 'full' or 'lines'")
endif()
# A program records only the shared libraries it calls: the test writers link
# the movie encoder libraries (a hundred-odd shared objects), which every test
# program would otherwise load at each start.
add_link_options(LINKER:--as-needed)
# GNU gold links the test programs, benchmarks and fuzz replays (some 230
# programs, each over most of the game's libraries) in half the time of the
# default linker.
find_program(ZANT_LD_GOLD ld.gold)
if(ZANT_LD_GOLD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_link_options(-fuse-ld=gold)
endif()

# A fuzzing build instruments every library for coverage and checks it with
# AddressSanitizer, so the fuzzer sees and checks the readers themselves.
if(ZANT_BUILD_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ZANT_BUILD_FUZZ needs clang: configure with CXX=clang++ CC=clang")
  endif()
  set(ZANT_SANITIZE "address" CACHE STRING "" FORCE)
  add_compile_options(-fsanitize=fuzzer-no-link)
  # No reader changes in a fuzzing build: each bounds what a file may claim
  # with the cap it has in the game, so that the code the players run is the
  # code fuzzed.
endif()
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # The engine replaces the sized forms of operator delete too.
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fsized-deallocation>)
endif()

if(ZANT_SANITIZE STREQUAL "address")
  # GCC's "undefined" leaves out float-cast-overflow (a float converted to an
  # integer that cannot hold it), the fault a data file's numbers bring most
  # easily: it is named on its own, and stops the program like the others.
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined,float-cast-overflow)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
  add_compile_definitions(ZANT_SANITIZE_ADDRESS=1)
elseif(ZANT_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
  add_compile_definitions(ZANT_SANITIZE_THREAD=1)
elseif(NOT ZANT_SANITIZE STREQUAL "")
  message(FATAL_ERROR "ZANT_SANITIZE must be '', 'address' or 'thread'")
endif()

# Headers are included from the folder roots: "core/...", "platform/os/...", "game/...".
include_directories(${PROJECT_SOURCE_DIR}/lib ${PROJECT_SOURCE_DIR})

# Suppressions for system libraries, linked into every executable of a
# sanitizer build (see zant_executable_defaults).
if(NOT ZANT_SANITIZE STREQUAL "")
  add_library(zant_sanitizer_suppressions OBJECT ${CMAKE_CURRENT_LIST_DIR}/sanitizer/suppressions.cpp)
endif()
