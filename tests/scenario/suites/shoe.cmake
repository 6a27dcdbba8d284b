# The shoeing levels played to their wins from their start screens: the shoe dragged onto its
# outline, then a tap for every blow. Each starts from a stored count that makes it current.
level_scenario(Shoe.FirstLevelIsWonByFittingAndNailingTheShoe SCRIPT ${scripts}/shoe_level1.txt
         PREFS_FILE ${CMAKE_CURRENT_SOURCE_DIR}/data/shoe_prefs_level1.json
         EXPECT_PREFS CurrentLevelCount=2
         EXPECT_ANALYTICS initialize progression_start=2 progression_complete=2)
level_scenario(Shoe.SecondLevelIsWonByFittingAndNailingTheShoe SCRIPT ${scripts}/shoe_level2.txt
         PREFS_FILE ${CMAKE_CURRENT_SOURCE_DIR}/data/shoe_prefs_level2.json
         EXPECT_PREFS CurrentLevelCount=5
         EXPECT_ANALYTICS initialize progression_start=5 progression_complete=5)
level_scenario(Shoe.ThirdLevelIsWonByFittingAndNailingTheShoe SCRIPT ${scripts}/shoe_level3.txt
         PREFS_FILE ${CMAKE_CURRENT_SOURCE_DIR}/data/shoe_prefs_level3.json
         EXPECT_PREFS CurrentLevelCount=8
         EXPECT_ANALYTICS initialize progression_start=8 progression_complete=8)
# Too few taps leave the level in play: every one of the nine blows is needed.
level_scenario(Shoe.EightBlowsDoNotWinTheFirstLevel SCRIPT ${scripts}/shoe_short.txt
         PREFS_FILE ${CMAKE_CURRENT_SOURCE_DIR}/data/shoe_prefs_level1.json
         EXPECT_PREFS CurrentLevelCount=1)
