# The whole game, played by the built-in player (--autoplay): progression over many levels and
# progress that survives a run being killed at any moment.

# Twelve levels from a fresh start: the list in order, then random levels that never follow
# themselves, and the stored counter at twelve.
level_scenario(Autoplay.TwelveLevelsInListOrderThenNeverTheSameTwice ARGS --autoplay,12,--seed,5
         EXPECT_LEVEL_ORDER ${PROJECT_SOURCE_DIR}/content/data/levels.json
         EXPECT_PREFS CurrentLevelCount=12
         EXPECT_OUTPUT "autoplay: 12 levels done")

# Runs killed with SIGKILL at random moments, one after another on the same data directory: the
# store is never damaged, the counter never goes down, each run begins at the stored level, and
# a last run carries on to complete one more level.
scenario(Autoplay.KilledRunsNeverLoseOrDamageProgress ARGS --autoplay,1,--seed,9
         KILL_AFTER random random random random random random KILL_ARGS --autoplay,--seed,9
         EXPECT_OUTPUT "autoplay: 1 level done")

# The player's command line: a count that is not one, and a script at the same time.
expect_exit(Autoplay.ACountThatIsNotANumberExitsTwo 2 "--headless --autoplay many")
expect_exit(Autoplay.WithAScriptExitsTwo 2 "--headless --autoplay 1 --script x.txt")

# The built-in player on small worlds of its own.
stablehand_test(test_app_autoplay SOURCES autoplay_test.cpp DEPS stablehand_host test_support)

# The same with runs stopped by SIGTERM (a clean quit through the application-quit path).
scenario(Autoplay.StoppedRunsCarryOnAtTheStoredLevel ARGS --autoplay,1,--seed,4
         KILL_AFTER term-random term-random term-random KILL_ARGS --autoplay,--seed,4
         EXPECT_OUTPUT "autoplay: 1 level done")

# A jittered session of three levels recorded with --record and replayed headless from the
# recording ends with the same store and the same last frame.
add_test(NAME Record.AJitteredAutoplayReplaysToTheSameEnd
         COMMAND ${CMAKE_COMMAND} -DPROGRAM=${program} -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/data/record_replay
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/record_replay.cmake)
expect_exit(Record.WithoutAFileExitsTwo 2 "--headless --record")

# The same from a window, on a virtual X display: real, uneven frame times, replayed headless to
# the same store, analytics and frames drawn. Release preset only; skipped without xvfb-run.
if(CMAKE_BUILD_TYPE STREQUAL "Release" AND NOT STABLEHAND_SANITIZE)
  find_program(XVFB_RUN xvfb-run)
  set(window_test Record.AWindowSessionReplaysHeadlessToTheSameEnd)
  if(XVFB_RUN)
    add_test(NAME ${window_test}
             COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x1400x24 -nolisten tcp"
                     ${CMAKE_COMMAND} -DPROGRAM=${program} -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/data/record_window
                     -P ${CMAKE_CURRENT_SOURCE_DIR}/record_replay_window.cmake)
  else()
    add_test(NAME ${window_test} COMMAND sh -c "echo 'no xvfb-run (Debian package xvfb): no window to record in'; exit 77")
  endif()
  set_tests_properties(${window_test} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 400)
endif()
