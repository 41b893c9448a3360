# The built-in player wins a shipped level on a fresh data folder, where the
# host writes a new player's first document (one of each booster), as a
# player coming from the home screen has it.
# Variables: QUILLMOOR, WORK (the data folder, emptied first), LEVEL, SEED.
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${QUILLMOOR} --headless --level ${LEVEL} --autoplay --seed ${SEED} --data-dir ${WORK}
                OUTPUT_VARIABLE result RESULT_VARIABLE status ERROR_QUIET)
string(STRIP "${result}" result)
if(NOT status EQUAL 0 OR NOT result MATCHES "^result: won stars=[1-3] time_left=[0-9.]+ frames=[0-9]+$")
  message(FATAL_ERROR "level ${LEVEL} was not won (exit ${status}): ${result}")
endif()
message(STATUS "level ${LEVEL}: ${result}")
