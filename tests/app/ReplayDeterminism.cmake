# An autoplayed attempt is recorded, then replayed from the recording alone:
# the replay must end on the same frame with the same result.
# Variables: QUILLMOOR (the executable), WORK (a scratch folder), LEVEL, SEED.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(
  COMMAND ${QUILLMOOR} --headless --level ${LEVEL} --autoplay --seed ${SEED} --record ${WORK}/attempt.rec
          --data-dir ${WORK}/played
  OUTPUT_VARIABLE played RESULT_VARIABLE playedStatus ERROR_QUIET)
execute_process(
  COMMAND ${QUILLMOOR} --headless --replay ${WORK}/attempt.rec --data-dir ${WORK}/replayed
  OUTPUT_VARIABLE replayed RESULT_VARIABLE replayedStatus ERROR_QUIET)
string(STRIP "${played}" played)
string(STRIP "${replayed}" replayed)
if(NOT playedStatus EQUAL 0 OR NOT replayedStatus EQUAL 0)
  message(FATAL_ERROR "exit status: played ${playedStatus}, replayed ${replayedStatus}")
endif()
if(NOT played MATCHES "^result: (won|lost) .*frames=[0-9]+$")
  message(FATAL_ERROR "the autoplay printed no result line: '${played}'")
endif()
file(STRINGS ${WORK}/attempt.rec presses REGEX " press ")
list(LENGTH presses pressCount)
if(pressCount LESS 2)
  message(FATAL_ERROR "the recording holds ${pressCount} presses")
endif()
if(NOT played STREQUAL replayed)
  message(FATAL_ERROR "the replay differs:\n  played:   ${played}\n  replayed: ${replayed}")
endif()
message(STATUS "${played} (${pressCount} presses), replayed alike")
