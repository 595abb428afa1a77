# Configures tiny projects with the project's own library helpers and checks
# that a link running down the layers is accepted and one running up (or
# sideways, between peers of one layer) fails the configuration.
#   cmake -DZANT_SOURCE_DIR=<repository> -DWORK_DIR=<scratch folder> -P layer_check.cmake

set(failures 0)

# Writes a project whose libraries are header-only stand-ins named after the
# project's own (each given as name:dep:dep...), then configures it. `links` is CMake code run after the
# libraries exist.
function(configure_case name libraries links expect)
  set(source ${WORK_DIR}/${name}/source)
  file(REMOVE_RECURSE ${WORK_DIR}/${name})
  set(lists "cmake_minimum_required(VERSION 3.25)\nproject(${name} LANGUAGES NONE)\n")
  string(APPEND lists "include(${ZANT_SOURCE_DIR}/cmake/Zant.cmake)\n")
  foreach(library IN LISTS libraries)
    string(REPLACE ":" ";" parts "${library}")
    list(POP_FRONT parts target)
    set(deps ${parts})
    file(MAKE_DIRECTORY ${source}/${target})
    file(WRITE ${source}/${target}/CMakeLists.txt "zant_library(${target} DEPS ${deps})\n")
    string(APPEND lists "add_subdirectory(${target})\n")
  endforeach()
  string(APPEND lists "${links}\n")
  file(WRITE ${source}/CMakeLists.txt "${lists}")
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${source} -B ${WORK_DIR}/${name}/build
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  string(REGEX REPLACE "[ \n]+" " " output "${output}")
  if(expect STREQUAL "accepted" AND NOT result EQUAL 0)
    message(SEND_ERROR "${name}: a downward link was refused:\n${output}")
  elseif(expect STREQUAL "refused")
    if(result EQUAL 0)
      message(SEND_ERROR "${name}: an upward link was accepted")
    elseif(NOT output MATCHES "links only libraries of a lower layer")
      message(SEND_ERROR "${name}: failed, but not on the layer check:\n${output}")
    endif()
  endif()
endfunction()

configure_case(downward "zant_platform_os;zant_core:zant_platform_os;zant_gra:zant_core:zant_platform_os" "" accepted)
configure_case(upward_in_deps "zant_gra;zant_core:zant_gra" "" refused)
configure_case(upward_added_later "zant_core;zant_game_pc:zant_core"
               "target_link_libraries(zant_core INTERFACE zant_game_pc)" refused)
configure_case(between_peers "zant_sound;zant_file:zant_sound" "" refused)
