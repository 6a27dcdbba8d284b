# A session recorded with --record and replayed headless from its script ends where it ended.
#   PROGRAM   the program
#   WORK_DIR  a folder of the test's own (emptied first)
# The built-in player plays three levels on a jittered clock while the session is recorded; the
# recording is then replayed in a fresh data directory (the recording started from a fresh one
# too). The replay must run without failing, and end with the same store (level count and every
# stored value) and the same last frame, pixel for pixel.
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/recorded" "${WORK_DIR}/replayed")
set(session "${WORK_DIR}/session.txt")

execute_process(COMMAND "${PROGRAM}" --headless --quiet --data-dir "${WORK_DIR}/recorded" --seed 7 --jitter
                        --autoplay 3 --record "${session}" --screenshot "${WORK_DIR}/recorded.png"
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT out MATCHES "autoplay: 3 levels done")
  message(FATAL_ERROR "recording: exit status ${status}\n${out}${err}")
endif()
file(READ "${session}" text)
foreach(needed "# --seed 7\n" "# --size 720x1280\n" "# store at the start: none" "# start level: 1\n"
               "\nframe 0." "\npointer-down " "\npointer-move " "\npointer-up ")
  string(FIND "${text}" "${needed}" at)
  if(at LESS 0)
    message(FATAL_ERROR "the recording has no \"${needed}\"")
  endif()
endforeach()

execute_process(COMMAND "${PROGRAM}" --headless --quiet --data-dir "${WORK_DIR}/replayed" --seed 7
                        --script "${session}" --screenshot "${WORK_DIR}/replayed.png"
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "replay: exit status ${status}\n${out}${err}")
endif()

file(READ "${WORK_DIR}/recorded/prefs.json" recorded)
file(READ "${WORK_DIR}/replayed/prefs.json" replayed)
if(NOT recorded STREQUAL replayed)
  message(FATAL_ERROR "the replay's store differs:\nrecorded ${recorded}\nreplayed ${replayed}")
endif()
if(NOT recorded MATCHES "\"CurrentLevelCount\": 3")
  message(FATAL_ERROR "the recorded store does not count three levels: ${recorded}")
endif()
file(SHA256 "${WORK_DIR}/recorded.png" a)
file(SHA256 "${WORK_DIR}/replayed.png" b)
if(NOT a STREQUAL b)
  message(FATAL_ERROR "the replay's last frame differs from the recorded one")
endif()
