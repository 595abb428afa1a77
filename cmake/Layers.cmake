# The layers of the program, bottom up: every library of the project and its
# layer number. A library links only libraries of a lower layer, so the
# dependencies run one way and never form a cycle; zant_check_layers (Zant.cmake)
# fails the configuration otherwise. Peers of one layer do not link each other:
# when one comes to need another, it moves up a layer.
#
#   10-19  platform layer: stand-ins for the operating system's services
#   20     engine core
#   30-39  engine components
#   40-49  presentation layer
#   50-59  game
#   60     program spine: entry point, engine start-up and shut-down
#   90     test support
set(ZANT_LAYER_TABLE
  zant_platform_os      10
  zant_platform_window  11
  zant_platform_crash   11
  zant_platform_movie   11
  zant_platform_font    11
  zant_platform_gpu     12
  zant_platform_audio   13
  zant_platform_input   14
  zant_platform_steam   15
  zant_platform_profile 16
  zant_core             20
  zant_file             30
  zant_input            30
  zant_sysutil          33
  zant_gra              31
  zant_sound            31
  zant_framework        32
  zant_gramovie         32
  zant_lumet            33
  zant_tisk             40
  zant_anm              41
  zant_game_game        50
  zant_game_settings    50
  zant_game_system      51
  zant_game_mappack     51
  zant_game_graphics    52
  zant_game_bg          52
  zant_game_object      52
  zant_game_loadqueue   53
  zant_game_unit        53
  zant_game_script_effects 53
  zant_game_add_task    54
  zant_game_loading     54
  zant_game_noresident  54
  zant_game_cursor      54
  zant_game_script_sound 54
  zant_game_battle_field 54
  zant_game_facility_services 54
  zant_game_task        55
  zant_game_script_chara 55
  zant_game_randommap   55
  zant_game_script_stage 56
  zant_game_script_system 57
  zant_game_pc          58
  zant_app              60
  zant_test_support     90
)

# Floors inside one library, for a library whose files stand in an order of
# their own: triples of library, path from the repository root (a folder, or a
# unit: a header and its source, named without the extension) and floor
# number, bottom up. A file's floor is that of the closest entry above it; a
# file of a library includes only files of its own floor or a lower one. Files
# that no entry covers are held to no floor. The include check
# (tests/cmake/include_layers.cmake, `cmake.include_layers`) reads this table
# with the layers above: a file includes only files of its own library or of
# a lower layer.
#   e.g.  zant_game_game game/rt560e/game/records 1
set(ZANT_FLOOR_TABLE
)

# The layer number of a library of the table, or an error.
function(zant_layer_of name out)
  list(FIND ZANT_LAYER_TABLE ${name} index)
  if(index LESS 0)
    message(FATAL_ERROR "${name} has no layer: add it to the table in cmake/Layers.cmake")
  endif()
  math(EXPR index "${index} + 1")
  list(GET ZANT_LAYER_TABLE ${index} layer)
  set(${out} ${layer} PARENT_SCOPE)
endfunction()
