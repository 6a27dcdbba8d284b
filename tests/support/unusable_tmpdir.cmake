# Runs PROGRAM (a test program) with TMPDIR pointing where no folder can be made, from an empty
# working folder, with HOME and XDG_DATA_HOME in an empty folder of their own. Passes when the
# program fails, says why, and left both folders empty and the content (CONTENT) unchanged.
#   cmake -DPROGRAM=... -DSCRATCH=... -DCONTENT=... -P unusable_tmpdir.cmake
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH}/work ${SCRATCH}/home)

file(GLOB_RECURSE content_files ${CONTENT}/*)
set(before "")
foreach(f ${content_files})
  file(SHA256 ${f} hash)
  string(APPEND before "${f} ${hash}\n")
endforeach()

execute_process(
  COMMAND ${CMAKE_COMMAND} -E env TMPDIR=/proc HOME=${SCRATCH}/home XDG_DATA_HOME=${SCRATCH}/home/data
          STABLEHAND_CONTENT=${CONTENT} ${PROGRAM}
  WORKING_DIRECTORY ${SCRATCH}/work
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)

set(problems "")
if(result EQUAL 0)
  string(APPEND problems "the program passed without a temporary folder\n")
endif()
if(NOT output MATCHES "TempFolder: cannot make a private folder in /proc")
  string(APPEND problems "the failures do not say that the folder could not be made\n")
endif()
foreach(place work home)
  file(GLOB_RECURSE left LIST_DIRECTORIES true ${SCRATCH}/${place}/*)
  if(left)
    string(REPLACE ";" "\n  " left "${left}")
    string(APPEND problems "written in the ${place} folder:\n  ${left}\n")
  endif()
endforeach()
set(after "")
file(GLOB_RECURSE content_files ${CONTENT}/*)
foreach(f ${content_files})
  file(SHA256 ${f} hash)
  string(APPEND after "${f} ${hash}\n")
endforeach()
if(NOT before STREQUAL after)
  string(APPEND problems "the content changed\n")
endif()

if(problems)
  string(SUBSTRING "${output}" 0 3000 head)
  message(FATAL_ERROR "${problems}program output (start):\n${head}")
endif()
file(REMOVE_RECURSE ${SCRATCH})
