# The solar panel prototype: its own scene, given as a file path (the program runs in the test's
# data directory, so the path is absolute).
set(solar_scene ${PROJECT_SOURCE_DIR}/content/scenes/solar.json)

# The space key turns the panel over and back; a stroke over its back wipes nothing, one over its
# glass wipes a band (the line of the dirt left is exact: the wiping draws no random numbers; it
# is exact at this clock only, the stamps landing a few pixels apart at other frame rates, so this
# one runs at 60 fps alone).
scenario(Solar.SpaceTurnsThePanelOverAndBackAndOnlyTheGlassIsWiped SCRIPT ${scripts}/solar_wipe_and_flip.txt
         ARGS --scene,${solar_scene}
         EXPECT_PNGS solar.png=720x1280 solar_flipped.png=720x1280)
# Rows of strokes over the whole glass leave none of the dust (at 60 fps only: at other rates the
# stamps land a few pixels apart and the same strokes leave up to 2 % of it).
scenario(Solar.RowsOfStrokesWipeTheWholeGlassClean SCRIPT ${scripts}/solar_wipe_clean.txt
         ARGS --scene,${solar_scene})
