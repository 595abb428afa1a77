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
#   50-139 game, a band of ten a floor: 50 the PC settings, 60 records and tables, 70 rules over
#          records, 80 the presentation kit, 90 the field, 100 flows, 110 screens, 120 the
#          screen-opening commands, 130 the PC layer
#   150    program spine: entry point, engine start-up and shut-down
#   190    test support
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
  zant_game_settings    50
  zant_game_records     60
  zant_game_rules       70
  zant_game_kit         80
  zant_game_field       90
  zant_game_flows       100
  zant_game_loadqueue   101
  zant_game_loading     102
  zant_game_add_task    110
  zant_game_screens     111
  zant_game_commands    120
  zant_game_pc          130
  zant_app              150
  zant_test_support     190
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
#   e.g.  zant_game_screens game/rt560e/screens/entry 1
set(ZANT_FLOOR_TABLE
  zant_game_field      game/rt560e/field/cells                                    1
  zant_game_field      game/rt560e/field/hexmap                                   1
  zant_game_field      game/rt560e/field/layout                                   1
  zant_game_field      game/rt560e/field/mappack                                  1
  zant_game_field      game/rt560e/field/environmental                            1
  zant_game_field      game/rt560e/field/bg                                       2
  zant_game_field      game/rt560e/field/traceobj                                 3
  zant_game_field      game/rt560e/field/unit                                     4
  zant_game_field      game/rt560e/field/cursor                                   5
  zant_game_field      game/rt560e/field/randommap                                6
  zant_game_flows      game/rt560e/flows/script                                   1
  zant_game_flows      game/rt560e/flows/script/effects                           2
  zant_game_flows      game/rt560e/flows/battle                                   3
  zant_game_flows      game/rt560e/flows/script/sound                             3
  zant_game_flows      game/rt560e/flows/noresidentobjmanager                     3
  zant_game_flows      game/rt560e/flows/script/chara                             4
  zant_game_flows      game/rt560e/flows/placement                                4
  zant_game_flows      game/rt560e/flows/game                                     5
  zant_game_kit        game/rt560e/kit/system                                     1
  zant_game_kit        game/rt560e/kit/graphics                                   2
  zant_game_screens    game/rt560e/screens/entry                                  1
  zant_game_screens    game/rt560e/screens/battle/battle_task_state               2
  zant_game_screens    game/rt560e/screens/basefield/base_field_state             2
  zant_game_screens    game/rt560e/screens/assembly/assembly_state                2
  zant_game_screens    game/rt560e/screens/field/field_screen_hooks               2
  zant_game_screens    game/rt560e/screens/basefield/base_screen_hooks            2
  zant_game_screens    game/rt560e/screens/battle/battle_list_hooks               2
  zant_game_screens    game/rt560e/screens/battle/choice_windows                  2
  zant_game_screens    game/rt560e/screens/assembly/assembly_hooks                2
  zant_game_screens    game/rt560e/screens/itemworld/item_world_hooks             2
  zant_game_screens    game/rt560e/screens/mapedit/map_place_screens              2
  zant_game_screens    game/rt560e/screens/mapedit/edit_base                      2
  zant_game_screens    game/rt560e/screens/facility/services                      2
  zant_game_screens    game/rt560e/screens/facility/facility_frame                2
  zant_game_screens    game/rt560e/screens/facility/facility_list                 2
  zant_game_screens    game/rt560e/screens/facility/menu_preview                  2
  zant_game_screens    game/rt560e/screens/facility/facility_sheets               2
  zant_game_screens    game/rt560e/screens/itemworld/item_world_shared            2
  zant_game_screens    game/rt560e/screens/itemworld/run_start                    2
  zant_game_screens    game/rt560e/screens/menu/dungeon_icons                     2
  zant_game_screens    game/rt560e/screens/battle/exit_standins                   2
  zant_game_screens    game/rt560e/screens/basefield/base_field_objects           2
  zant_game_screens    game/rt560e/screens/basefield/base_field_parts             2
  zant_game_screens    game/rt560e/screens/menu                                   3
  zant_game_screens    game/rt560e/screens/basefield                              4
  zant_game_screens    game/rt560e/screens/townedit                               5
  zant_game_screens    game/rt560e/screens/mapedit                                6
  zant_game_screens    game/rt560e/screens/battle                                 7
  zant_game_screens    game/rt560e/screens/field                                  8
  zant_game_screens    game/rt560e/screens/assembly                               9
  zant_game_screens    game/rt560e/screens/facility                               9
  zant_game_screens    game/rt560e/screens/itemworld                              9
  zant_game_screens    game/rt560e/screens/opening                                9
  zant_game_screens    game/rt560e/screens/title                                  9
  zant_game_screens    game/rt560e/screens/titlereload                            9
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
