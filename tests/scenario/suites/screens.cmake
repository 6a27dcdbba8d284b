# What the screens add around play: the settings screen, the gesture hints, the win's
# celebration, and the captured sound mix.

# The sound and vibration switches are stored at once and kept by the next start.
scenario(Settings.SwitchesAreStoredAndSurviveARestart SCRIPT ${scripts}/settings.txt
         SECOND_SCRIPT ${scripts}/settings_second_run.txt
         EXPECT_PREFS SoundOn=1 VibrationOn=0)

# The gesture hint on a fresh data directory's first level, and not again on the next run.
scenario(Hint.ShowsOnLevelOneUntilTheFirstStrokeAndNotOnTheNextRun SCRIPT ${scripts}/hint_first_run.txt
         SECOND_SCRIPT ${scripts}/hint_second_run.txt
         EXPECT_PREFS HintDoneSpatula=1)

# A win: confetti falls and the badge counts up to the level just passed.
scenario(Win.ConfettiFallsAndTheLevelIsCountedUp SCRIPT ${scripts}/win_celebration.txt
         PREFS_FILE ${CMAKE_CURRENT_SOURCE_DIR}/data/prefs_count1.json)

# The fanfare starts as the win screen opens (the headless run records the sounds it starts).
scenario(Win.TheFanfareStarts SCRIPT ${scripts}/win_fanfare.txt
         PREFS_FILE ${CMAKE_CURRENT_SOURCE_DIR}/data/prefs_count1.json)

# --audio-out: a won shoeing level's mix holds its sounds (the hammer's blows, the praise, the
# fanfare) without a clipped sample; with the sound switched off the same run is silent.
scenario(AudioOut.AShoeingLevelsMixIsAudibleAndNeverClips SCRIPT ${scripts}/win_celebration.txt
         PREFS_FILE ${CMAKE_CURRENT_SOURCE_DIR}/data/prefs_count1.json ARGS --audio-out,mix.wav
         EXPECT_OUTPUT "audio: mix.wav: 1[0-9][.][0-9]+ s, peak 0[.]([3-9][0-9]|2[0-9])[0-9], 0 clipped samples")
scenario(AudioOut.SoundSwitchedOffMixesSilence SCRIPT ${scripts}/win_celebration.txt
         PREFS_FILE ${CMAKE_CURRENT_SOURCE_DIR}/data/prefs_count1_muted.json ARGS --audio-out,mix.wav
         EXPECT_OUTPUT "audio: mix.wav: 1[0-9][.][0-9]+ s, peak 0[.]000, 0 clipped samples")
expect_exit(AudioOut.WithoutAFileExitsTwo 2 "--headless --audio-out")

# --frame-dir writes every headless frame as a numbered PNG (what docs/make-clips.sh films).
scenario(Render.FrameDirWritesEveryFrame ARGS --frames,3,--frame-dir,.
         EXPECT_PNGS frame_00001.png=720x1280 frame_00003.png=720x1280)
expect_exit(Render.FrameDirInAWindowExitsTwo 2 "--frame-dir somewhere")
