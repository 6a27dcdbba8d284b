# The solar panel prototype: its own scene, given as a file path (the program runs in the test's
# data directory, so the path is absolute).
set(solar_scene ${PROJECT_SOURCE_DIR}/content/scenes/solar.json)

# The space key turns the panel over and back; a stroke over its back wipes nothing, one over its
# glass wipes a band (the line of the dirt left is exact: the wiping draws no random numbers).
scenario(Solar.SpaceTurnsThePanelOverAndBackAndOnlyTheGlassIsWiped SCRIPT ${scripts}/solar_wipe_and_flip.txt
         ARGS --scene,${solar_scene}
         EXPECT_PNGS solar.png=720x1280 solar_flipped.png=720x1280)
# Rows of strokes over the whole glass leave none of the dust.
scenario(Solar.RowsOfStrokesWipeTheWholeGlassClean SCRIPT ${scripts}/solar_wipe_clean.txt
         ARGS --scene,${solar_scene})
