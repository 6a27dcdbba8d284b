# The washing levels played to their wins by sweeping the sponge and then the tube over the
# horse's flank, on fixed seeds, each from a store that makes it the current level.
level_scenario(Wash.FirstLevelIsWonBySweepingTheFlank SCRIPT ${scripts}/wash_level1.txt ARGS --seed,21
         PREFS_FILE ${CMAKE_CURRENT_SOURCE_DIR}/data/wash_prefs_level1.json
         EXPECT_PREFS CurrentLevelCount=3 LastLevelIndex=3
         EXPECT_ANALYTICS initialize progression_start=3 progression_complete=3)
# The same play on a landscape screen: the views keep their width, the jet still lands under the tube.
scenario(Wash.FirstLevelIsWonOnALandscapeScreen SCRIPT ${scripts}/wash_level1.txt ARGS --seed,21,--size,1280x720
         PREFS_FILE ${CMAKE_CURRENT_SOURCE_DIR}/data/wash_prefs_level1.json
         EXPECT_PREFS CurrentLevelCount=3
         EXPECT_ANALYTICS initialize progression_start=3 progression_complete=3)
level_scenario(Wash.SecondLevelIsWonBySweepingTheFlank SCRIPT ${scripts}/wash_level2.txt ARGS --seed,22
         PREFS_FILE ${CMAKE_CURRENT_SOURCE_DIR}/data/wash_prefs_level2.json
         EXPECT_PREFS CurrentLevelCount=6
         EXPECT_ANALYTICS initialize progression_start=6 progression_complete=6)
level_scenario(Wash.ThirdLevelIsWonBySweepingTheFlank SCRIPT ${scripts}/wash_level3.txt ARGS --seed,23
         PREFS_FILE ${CMAKE_CURRENT_SOURCE_DIR}/data/wash_prefs_level3.json
         EXPECT_PREFS CurrentLevelCount=9
         EXPECT_ANALYTICS initialize progression_start=9 progression_complete=9)
# Both halves of the first washing level skipped with the play screen's next button (at 60 fps
# only: the script's sweeps are timed to end inside the windows where the button shows on this
# seed and clock).
scenario(Wash.FirstLevelIsWonBySkippingBothHalves SCRIPT ${scripts}/wash_skip.txt ARGS --seed,21
         PREFS_FILE ${CMAKE_CURRENT_SOURCE_DIR}/data/wash_prefs_level1.json
         EXPECT_PREFS CurrentLevelCount=3
         EXPECT_ANALYTICS initialize progression_start=3 progression_complete=3)
# A double tap on the win screen's next button completes the level once and does not start the
# next one: the start screen that opens under the finger takes no tap while it comes in.
scenario(Wash.ADoubleTapOnTheWinScreensNextStartsNoLevel SCRIPT ${scripts}/double_tap.txt ARGS --seed,21
         PREFS_FILE ${CMAKE_CURRENT_SOURCE_DIR}/data/wash_prefs_level1.json
         EXPECT_PREFS CurrentLevelCount=3
         EXPECT_ANALYTICS initialize progression_start=3 progression_complete=3 progression_start=4)
