# Helpers that keep every folder's CMakeLists.txt to a line or two.
#
#   zant_library(<name> [DEPS <targets>...] [SYSTEM <targets>...] [EXCLUDE <files>...])
#     One static library made of every .cpp below the calling folder (but the
#     excluded ones), in the layer cmake/Layers.cmake gives it.
#   A sub-folder with a CMakeLists.txt of its own is a library or test of its
#   own: its sources are left out of the folder above.
#   zant_test(<name> [DEPS <targets>...])
#     One GoogleTest executable made of every .cpp below the calling folder,
#     registered with CTest test by test.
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

function(zant_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;SYSTEM;EXCLUDE" ${ARGN})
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
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  zant_folder_sources(sources)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  # The tests' own sources are most of the build: they are compiled at -O1
  # with line tables only, which halves their build time and keeps file and
  # line in every stack trace. The libraries they drive keep the build type's
  # flags, so what is tested is what ships.
  target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo>:-O1> $<$<CONFIG:RelWithDebInfo>:-g1>)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} zant_test_support GTest::gtest GTest::gmock)
  zant_executable_defaults(${name})
  # CTest names are the test names alone: a parameter's printed value (which
  # may hold addresses) never becomes part of a name.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES
    PROPERTIES ENVIRONMENT "ZANT_MESSAGEBOX=stderr;SDL_AUDIODRIVER=dummy")
endfunction()

function(zant_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark_main)
  zant_executable_defaults(${name})
endfunction()
