# A script cut short by the frame limit: the run ends cleanly (status 0) and names the line it
# stopped at and what stopped it.
scenario(Host.ScriptCutShortByTheFrameLimitSaysWhere SCRIPT ${scripts}/host_cut_short.txt ARGS --frames,30
         EXPECT_OUTPUT "host_cut_short.txt: stopped at line 2 by the frame limit")

# The headless clocks' arguments: a rate out of range, both clocks at once, or a clock without
# --headless (a window runs on real time) stop the program with status 2.
expect_exit(Host.AFrameRateOfZeroExitsTwo 2 "--headless --fps 0")
expect_exit(Host.FpsAndJitterTogetherExitTwo 2 "--headless --fps 30 --jitter")
expect_exit(Host.JitterWithoutHeadlessExitsTwo 2 "--jitter --frames 1")
set_tests_properties(Host.JitterWithoutHeadlessExitsTwo PROPERTIES PASS_REGULAR_EXPRESSION "use it with --headless")
