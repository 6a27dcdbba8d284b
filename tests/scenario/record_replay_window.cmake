# A session recorded in a window (real, uneven frame times) replays headless to the same end.
#   PROGRAM   the program
#   WORK_DIR  a folder of the test's own (emptied first)
# Run on a display (the test runs it under xvfb-run). The built-in player plays one level in a
# window while the session is recorded; the run starts from a store that is not a fresh start,
# so the recording's header must carry it. The recording is replayed headless in a data directory
# holding that same store, and must end on the next level's start screen with the same store, the same analytics events
# and the same frames drawn (the counts of frames, draw calls, triangles and uploads of --stats).
# The last pictures are not compared: the window's framebuffer is not antialiased as the
# off-screen target is.
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/recorded" "${WORK_DIR}/replayed")
set(session "${WORK_DIR}/session.txt")
set(replay "${WORK_DIR}/replay.txt")
# Level 2 (the first shoeing level, the shortest) with one level done.
set(start_store "{\n  \"CurrentLevelCount\": 1,\n  \"LastLevelIndex\": 1\n}\n")
file(WRITE "${WORK_DIR}/recorded/prefs.json" "${start_store}")
file(WRITE "${WORK_DIR}/replayed/prefs.json" "${start_store}")
# A small screen keeps software rendering cheap; the stats below do not depend on its size.
set(common --quiet --seed 7 --size 180x320 --stats)

execute_process(COMMAND ${CMAKE_COMMAND} -E env ALSOFT_DRIVERS=null
                        "${PROGRAM}" ${common} --data-dir "${WORK_DIR}/recorded" --autoplay 1 --record "${session}"
                TIMEOUT 180 RESULT_VARIABLE status OUTPUT_VARIABLE recorded_out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT recorded_out MATCHES "autoplay: 1 level done")
  message(FATAL_ERROR "recording in the window: exit status ${status}\n${recorded_out}${err}")
endif()
file(READ "${session}" text)
foreach(needed "# --seed 7\n" "# --size 180x320\n" "# store at the start: {   \"CurrentLevelCount\": 1,"
               "# start level: 2\n" "\npointer-down " "\npointer-move " "\npointer-up ")
  string(FIND "${text}" "${needed}" at)
  if(at LESS 0)
    message(FATAL_ERROR "the recording has no \"${needed}\"")
  endif()
endforeach()
# Frame times of a real clock: many different ones, not the fixed step of a headless run.
string(REGEX MATCHALL "\nframe [0-9.e+-]+" frames "${text}")
list(REMOVE_DUPLICATES frames)
list(LENGTH frames distinct)
if(distinct LESS 20)
  message(FATAL_ERROR "the window's recording has only ${distinct} different frame times")
endif()

# The replay ends where the window did: the player has tapped on from the win to the next
# level's start screen.
file(WRITE "${replay}" "${text}expect-state Start\nexpect-text PanelStart/LevelText LEVEL 3\n")
execute_process(COMMAND "${PROGRAM}" --headless ${common} --data-dir "${WORK_DIR}/replayed" --script "${replay}"
                TIMEOUT 180 RESULT_VARIABLE status OUTPUT_VARIABLE replayed_out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "replay: exit status ${status}\n${replayed_out}${err}")
endif()

file(READ "${WORK_DIR}/recorded/prefs.json" recorded)
file(READ "${WORK_DIR}/replayed/prefs.json" replayed)
if(NOT recorded STREQUAL replayed)
  message(FATAL_ERROR "the replay's store differs:\nrecorded ${recorded}\nreplayed ${replayed}")
endif()
if(NOT recorded MATCHES "\"CurrentLevelCount\": 2,")
  message(FATAL_ERROR "the recorded store does not count the level won: ${recorded}")
endif()

# The analytics log without its wall-clock times.
function(read_events dir out)
  file(STRINGS "${dir}/analytics.jsonl" lines)
  list(TRANSFORM lines REPLACE "\"time\":\"[^\"]*\"" "")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()
read_events("${WORK_DIR}/recorded" recorded_events)
read_events("${WORK_DIR}/replayed" replayed_events)
if(NOT recorded_events STREQUAL replayed_events)
  message(FATAL_ERROR "the replay's analytics events differ:\nrecorded ${recorded_events}\nreplayed ${replayed_events}")
endif()

# What was drawn, frame by frame in summary; the frame times (wall clock) aside.
function(drawn output out)
  string(REGEX MATCHALL "[^\n]* per frame: [^\n]*" lines "${output}")
  string(REGEX MATCH "frames [0-9]+:" count "${output}")
  set(${out} "${count};${lines}" PARENT_SCOPE)
endfunction()
drawn("${recorded_out}" recorded_drawn)
drawn("${replayed_out}" replayed_drawn)
if(NOT recorded_drawn MATCHES "^frames [0-9]+:;draw calls" OR NOT recorded_drawn STREQUAL replayed_drawn)
  message(FATAL_ERROR "the replay drew other frames:\nrecorded ${recorded_drawn}\nreplayed ${replayed_drawn}")
endif()
