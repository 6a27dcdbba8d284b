# A script cut short by the frame limit: the run ends cleanly (status 0) and names the line it
# stopped at and what stopped it.
scenario(Host.ScriptCutShortByTheFrameLimitSaysWhere SCRIPT ${scripts}/host_cut_short.txt ARGS --frames,30
         EXPECT_OUTPUT "host_cut_short.txt: stopped at line 2 by the frame limit")
