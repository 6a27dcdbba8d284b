# The hoof levels played to their wins by sweeping the tools over the hoof, on a fixed seed.
level_scenario(Hoof.FirstLevelIsWonBySweepingTheHoof SCRIPT ${scripts}/hoof_level1.txt ARGS --seed,11
         EXPECT_PREFS CurrentLevelCount=1 LastLevelIndex=1
         EXPECT_ANALYTICS initialize progression_start=1 progression_complete=1)
level_scenario(Hoof.SecondLevelIsWonBySweepingTheHoof SCRIPT ${scripts}/hoof_level2.txt ARGS --seed,12
         PREFS_FILE ${CMAKE_CURRENT_SOURCE_DIR}/data/hoof_prefs_level2.json
         EXPECT_PREFS CurrentLevelCount=4
         EXPECT_ANALYTICS initialize progression_start=4 progression_complete=4)
level_scenario(Hoof.ThirdLevelIsWonBySweepingTheHoof SCRIPT ${scripts}/hoof_level3.txt ARGS --seed,13
         PREFS_FILE ${CMAKE_CURRENT_SOURCE_DIR}/data/hoof_prefs_level3.json
         EXPECT_PREFS CurrentLevelCount=7
         EXPECT_ANALYTICS initialize progression_start=7 progression_complete=7)
