# Reads every quoted #include of game/, lib/, anm/ and app/ and fails when one
# reaches a file of a library of an equal or higher layer than the includer's
# own (cmake/Layers.cmake), or, inside one library, a file on a higher floor
# (ZANT_FLOOR_TABLE, beside the layers). A file belongs to the library of the
# nearest folder above it whose CMakeLists.txt makes one (zant_library), so a
# sub-folder with a library of its own is that library's, not its parent's.
#   cmake -DZANT_SOURCE_DIR=<repository> -P include_layers.cmake
#   cmake -DSELF_TEST=ON -DWORK_DIR=<scratch folder> -P include_layers.cmake
# The self-test plants small trees of its own and fails unless each kind of
# fault is reported with both files and both libraries named, and the sound
# tree passes.
cmake_minimum_required(VERSION 3.25)

set(source_roots game lib anm app)

# Paths are kept relative to the root and used as parts of variable names
# (${} accepts letters, digits and /_.+-), which makes each lookup one
# variable read instead of a list search.

# The library of folder `dir` (relative to the root), or "" when no folder
# above it makes one. Remembered for every folder passed on the way up.
function(owner_of_folder dir out)
  set(visited "")
  set(folder "${dir}")
  while(TRUE)
    if(DEFINED dir_owner_${folder})
      set(owner "${dir_owner_${folder}}")
      break()
    endif()
    list(APPEND visited "${folder}")
    if(DEFINED library_folder_${folder})
      set(owner "${library_folder_${folder}}")
      break()
    endif()
    if(NOT folder MATCHES "/")
      set(owner "")
      break()
    endif()
    string(REGEX REPLACE "/[^/]+$" "" folder "${folder}")
  endwhile()
  foreach(folder IN LISTS visited)
    set(dir_owner_${folder} "${owner}" PARENT_SCOPE)
  endforeach()
  set(${out} "${owner}" PARENT_SCOPE)
endfunction()

# The floor of file `path` inside its library `library`: the floor of the
# longest entry of the floor table that is the file's unit (its path without
# the extension) or a folder above it; "" when no entry covers it.
function(floor_of path library out)
  set(best_length -1)
  set(best "")
  string(REGEX REPLACE "\\.[^./]*$" "" unit "${path}")
  foreach(entry IN LISTS floor_entries_${library})
    string(LENGTH "${entry}" length)
    if(length GREATER best_length)
      string(FIND "${path}" "${entry}/" at)
      if(unit STREQUAL entry OR at EQUAL 0)
        set(best_length ${length})
        set(best "${floor_${library}_${entry}}")
      endif()
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

function(check_tree root)
  include(${root}/cmake/Layers.cmake)
  set(faults 0)

  # The libraries and their folders.
  set(lists "")
  foreach(top IN LISTS source_roots)
    if(IS_DIRECTORY ${root}/${top})
      file(GLOB_RECURSE found ${root}/${top}/CMakeLists.txt)
      list(APPEND lists ${found})
    endif()
  endforeach()
  foreach(list IN LISTS lists)
    file(READ ${list} text)
    if(text MATCHES "zant_library\\([ \t\r\n]*([A-Za-z0-9_]+)")
      set(library ${CMAKE_MATCH_1})
      get_filename_component(folder ${list} DIRECTORY)
      file(RELATIVE_PATH folder ${root} ${folder})
      set(library_folder_${folder} ${library})
      list(FIND ZANT_LAYER_TABLE ${library} index)
      if(index LESS 0)
        message(NOTICE "${library} (${folder}) has no layer in cmake/Layers.cmake")
        math(EXPR faults "${faults} + 1")
      else()
        math(EXPR index "${index} + 1")
        list(GET ZANT_LAYER_TABLE ${index} layer_${library})
      endif()
    endif()
  endforeach()

  # The floors inside libraries: triples of library, path and floor. An entry
  # whose path is not its library's is a fault of the table itself.
  set(table ${ZANT_FLOOR_TABLE})
  list(LENGTH table length)
  math(EXPR rest "${length} % 3")
  if(NOT rest EQUAL 0)
    message(NOTICE "ZANT_FLOOR_TABLE holds ${length} items; it is made of library, path, floor triples")
    math(EXPR faults "${faults} + 1")
    set(table "")
  endif()
  while(table)
    list(POP_FRONT table library path floor)
    string(REGEX REPLACE "/+$" "" path "${path}")
    string(REGEX REPLACE "\\.[^./]*$" "" stem "${path}")
    set(folder "${path}")
    if(NOT IS_DIRECTORY ${root}/${path})
      get_filename_component(folder "${path}" DIRECTORY)
    endif()
    file(GLOB unit_files ${root}/${stem}.*)
    owner_of_folder("${folder}" owner)
    if(NOT floor MATCHES "^[0-9]+$")
      message(NOTICE "ZANT_FLOOR_TABLE: ${library} ${path} has floor '${floor}', not a number")
      math(EXPR faults "${faults} + 1")
    elseif(NOT IS_DIRECTORY ${root}/${path} AND NOT unit_files)
      message(NOTICE "ZANT_FLOOR_TABLE: ${path} (${library}) is neither a folder nor a unit of the tree")
      math(EXPR faults "${faults} + 1")
    elseif(NOT owner STREQUAL library)
      message(NOTICE "ZANT_FLOOR_TABLE: ${path} belongs to ${owner}, not to ${library}")
      math(EXPR faults "${faults} + 1")
    else()
      list(APPEND floor_entries_${library} "${stem}")
      set(floor_${library}_${stem} ${floor})
    endif()
  endwhile()

  # Every quoted include, resolved as the compiler does: the includer's own
  # folder first, then the include roots (lib/, then the repository).
  set(files "")
  foreach(top IN LISTS source_roots)
    if(IS_DIRECTORY ${root}/${top})
      file(GLOB_RECURSE found LIST_DIRECTORIES false
           ${root}/${top}/*.h ${root}/${top}/*.hpp ${root}/${top}/*.inl ${root}/${top}/*.cpp ${root}/${top}/*.cc)
      list(APPEND files ${found})
    endif()
  endforeach()
  list(SORT files)
  set(checked 0)
  foreach(file IN LISTS files)
    file(RELATIVE_PATH includer ${root} ${file})
    get_filename_component(includer_dir "${includer}" DIRECTORY)
    owner_of_folder("${includer_dir}" includer_library)
    if(includer_library STREQUAL "")
      continue()
    endif()
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
    set(includer_floor "?")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" name "${line}")
      set(included "")
      foreach(candidate ${root}/${includer_dir}/${name} ${root}/lib/${name} ${root}/${name})
        if(EXISTS ${candidate} AND NOT IS_DIRECTORY ${candidate})
          cmake_path(NORMAL_PATH candidate)
          file(RELATIVE_PATH included ${root} ${candidate})
          break()
        endif()
      endforeach()
      if(included STREQUAL "" OR included MATCHES "^\\.\\./")
        continue()
      endif()
      math(EXPR checked "${checked} + 1")
      get_filename_component(included_dir "${included}" DIRECTORY)
      owner_of_folder("${included_dir}" included_library)
      if(included_library STREQUAL "")
        continue()
      endif()
      if(NOT included_library STREQUAL includer_library)
        set(own ${layer_${includer_library}})
        set(their ${layer_${included_library}})
        if(NOT own STREQUAL "" AND NOT their STREQUAL "" AND NOT their LESS own)
          message(NOTICE "${includer} (${includer_library}, layer ${own}) includes ${included} "
                             "(${included_library}, layer ${their}): a file includes only files of its own "
                             "library or of a lower layer (cmake/Layers.cmake)")
          math(EXPR faults "${faults} + 1")
        endif()
      elseif(floor_entries_${includer_library})
        if(includer_floor STREQUAL "?")
          floor_of("${includer}" ${includer_library} includer_floor)
        endif()
        floor_of("${included}" ${included_library} included_floor)
        if(NOT includer_floor STREQUAL "" AND NOT included_floor STREQUAL ""
           AND included_floor GREATER includer_floor)
          message(NOTICE "${includer} (${includer_library}, floor ${includer_floor}) includes ${included} "
                             "(${included_library}, floor ${included_floor}): inside a library a file includes "
                             "only files of its own floor or a lower one (ZANT_FLOOR_TABLE, cmake/Layers.cmake)")
          math(EXPR faults "${faults} + 1")
        endif()
      endif()
    endforeach()
  endforeach()
  list(LENGTH files file_count)
  if(faults EQUAL 0)
    message(STATUS "include layers: ${checked} includes of ${file_count} files checked, none reaches up")
  else()
    message(FATAL_ERROR "include layers: ${checked} includes of ${file_count} files checked, ${faults} faults above")
  endif()
endfunction()

# --- self-test ---------------------------------------------------------------

# Writes the files of a small tree (the arguments after `expect`, path=text
# pairs with \n for a line break and ' for a double quote) beside a layer
# table, runs the check on it and compares the outcome: `expect` is "pass" or
# the texts the failure must show, each of them.
function(self_case name layers floors expect)
  set(files ${ARGN})
  set(tree ${WORK_DIR}/${name})
  file(REMOVE_RECURSE ${tree})
  file(WRITE ${tree}/cmake/Layers.cmake "set(ZANT_LAYER_TABLE ${layers})\nset(ZANT_FLOOR_TABLE ${floors})\n")
  foreach(entry IN LISTS files)
    string(FIND "${entry}" "=" at)
    string(SUBSTRING "${entry}" 0 ${at} path)
    math(EXPR at "${at} + 1")
    string(SUBSTRING "${entry}" ${at} -1 text)
    string(REPLACE "\\n" "\n" text "${text}")
    string(REPLACE "'" "\"" text "${text}")
    file(WRITE ${tree}/${path} "${text}\n")
  endforeach()
  execute_process(COMMAND ${CMAKE_COMMAND} -DZANT_SOURCE_DIR=${tree} -P ${CMAKE_CURRENT_LIST_FILE}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  string(REGEX REPLACE "[ \n]+" " " output "${output}")
  if(expect STREQUAL "pass")
    if(NOT result EQUAL 0)
      message(SEND_ERROR "self-test ${name}: a sound tree failed: ${output}")
      set(self_failures 1 PARENT_SCOPE)
    endif()
    return()
  endif()
  if(result EQUAL 0)
    message(SEND_ERROR "self-test ${name}: the fault was not reported: ${output}")
    set(self_failures 1 PARENT_SCOPE)
    return()
  endif()
  foreach(text IN LISTS expect)
    string(FIND "${output}" "${text}" at)
    if(at LESS 0)
      message(SEND_ERROR "self-test ${name}: the report does not show '${text}': ${output}")
      set(self_failures 1 PARENT_SCOPE)
    endif()
  endforeach()
endfunction()

function(self_test)
  set(self_failures 0)
  set(layers "zant_low 10 zant_peer 10 zant_sub 15 zant_high 20 zant_game 50")
  set(libs "lib/low/CMakeLists.txt=zant_library(zant_low)"
           "lib/peer/CMakeLists.txt=zant_library(zant_peer)"
           "lib/low/sub/CMakeLists.txt=zant_library(zant_sub\\n  DEPS zant_low)"
           "lib/high/CMakeLists.txt=zant_library(zant_high DEPS zant_low)"
           "game/CMakeLists.txt=add_subdirectory(rt)"
           "game/rt/CMakeLists.txt=zant_library(zant_game DEPS zant_high)")
  # Down the layers, from a sub-folder library to its parent folder's,
  # from the same folder without a path, through ../, from a folder below
  # a library's, a commented line, a header outside the tree: all sound.
  self_case(sound "${layers}" "" pass ${libs}
    "lib/low/a.h=#pragma once" "lib/low/a.cpp=#include 'a.h'\\n#include <vector>"
    "lib/low/sub/s.cpp=#include 'low/a.h'" "lib/low/sub/s.h=" "lib/high/h.h=#include 'low/a.h'"
    "lib/high/deep/d.cpp=#include '../h.h'\\n#include 'low/sub/s.h'\\n// #include 'game/rt/g.h'"
    "game/rt/g.h=#include 'high/h.h'\\n  #  include 'lib/low/a.h'\\n#include 'not/in/tree.h'")
  self_case(upward "${layers}" ""
    "lib/low/a.cpp (zant_low, layer 10) includes lib/high/h.h (zant_high, layer 20)" ${libs}
    "lib/low/a.h=" "lib/high/h.h=" "lib/low/a.cpp=#include 'a.h'\\n#include 'high/h.h'")
  self_case(upward_to_game "${layers}" ""
    "lib/high/h.cpp (zant_high, layer 20) includes game/rt/x/g.h (zant_game, layer 50)" ${libs}
    "game/rt/x/g.h=" "lib/high/h.cpp=#include 'game/rt/x/g.h'")
  self_case(between_peers "${layers}" ""
    "lib/low/a.h (zant_low, layer 10) includes lib/peer/p.h (zant_peer, layer 10)" ${libs}
    "lib/peer/p.h=" "lib/low/a.h=#include 'peer/p.h'")
  # A sub-folder with a library of its own is that library's: its parent
  # folder's library reaches up into it.
  self_case(into_sub_library "${layers}" ""
    "lib/low/a.cpp (zant_low, layer 10) includes lib/low/sub/s.h (zant_sub, layer 15)" ${libs}
    "lib/low/sub/s.h=" "lib/low/a.cpp=#include 'sub/s.h'")
  # Every fault is named, not the first alone.
  self_case(two_faults "${layers}" ""
    "lib/low/a.cpp (zant_low, layer 10);lib/peer/p.cpp (zant_peer, layer 10);2 faults" ${libs}
    "lib/high/h.h=" "lib/low/a.cpp=#include 'high/h.h'" "lib/peer/p.cpp=#include 'high/h.h'")
  # Floors inside one library: down and level are sound, up is a fault;
  # a unit's own entry is closer than its folder's; a file no entry covers
  # is not held to a floor.
  set(floors "zant_high lib/high/rec 1 zant_high lib/high/rules 2 zant_high lib/high/rules/top 3")
  self_case(floors_sound "${layers}" "${floors}" pass ${libs}
    "lib/high/rec/r.h=" "lib/high/rules/u.h=#include 'high/rec/r.h'" "lib/high/rules/v.cpp=#include 'u.h'"
    "lib/high/rules/top.h=#include 'high/rules/u.h'" "lib/high/free.cpp=#include 'high/rules/top.h'"
    "lib/high/rec/r.cpp=#include 'high/free.h'" "lib/high/free.h=")
  self_case(floor_upward "${layers}" "${floors}"
    "lib/high/rec/r.cpp (zant_high, floor 1) includes lib/high/rules/u.h (zant_high, floor 2)" ${libs}
    "lib/high/rules/u.h=" "lib/high/rec/r.cpp=#include 'high/rules/u.h'")
  self_case(floor_unit_above_its_folder "${layers}" "${floors}"
    "lib/high/rules/u.cpp (zant_high, floor 2) includes lib/high/rules/top.h (zant_high, floor 3)" ${libs}
    "lib/high/rules/top.h=" "lib/high/rules/u.cpp=#include 'top.h'")
  self_case(floor_entry_of_another_library "${layers}" "zant_high lib/low 1"
    "lib/low belongs to zant_low, not to zant_high" ${libs} "lib/low/a.h=")
  self_case(floor_entry_not_in_tree "${layers}" "zant_high lib/high/gone 1"
    "lib/high/gone (zant_high) is neither a folder nor a unit" ${libs} "lib/high/h.h=")
  self_case(library_without_layer "zant_low 10" "" "zant_new (lib/new) has no layer"
    "lib/low/CMakeLists.txt=zant_library(zant_low)" "lib/new/CMakeLists.txt=zant_library(zant_new)")
  if(self_failures)
    message(FATAL_ERROR "include layers self-test failed")
  else()
    message(STATUS "include layers self-test: every fault reported, the sound trees pass")
  endif()
endfunction()

if(SELF_TEST)
  if(NOT WORK_DIR)
    message(FATAL_ERROR "usage: cmake -DSELF_TEST=ON -DWORK_DIR=<scratch folder> -P include_layers.cmake")
  endif()
  self_test()
else()
  if(NOT ZANT_SOURCE_DIR)
    message(FATAL_ERROR "usage: cmake -DZANT_SOURCE_DIR=<repository> -P include_layers.cmake")
  endif()
  get_filename_component(ZANT_SOURCE_DIR ${ZANT_SOURCE_DIR} ABSOLUTE)
  check_tree(${ZANT_SOURCE_DIR})
endif()
