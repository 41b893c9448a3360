# A new player's first attempt, autoplayed on a fresh data folder, moves the
# stored player document on to level 2.
# Variables: QUILLMOOR, WORK (the data folder, emptied first), SQLITE3.
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${QUILLMOOR} --headless --autoplay --data-dir ${WORK}
                OUTPUT_VARIABLE result RESULT_VARIABLE status ERROR_QUIET)
if(NOT status EQUAL 0 OR NOT result MATCHES "result: won")
  message(FATAL_ERROR "level 1 was not won (exit ${status}): ${result}")
endif()
execute_process(COMMAND ${SQLITE3} ${WORK}/prefs.sqlite3 "select value from prefs where key='TARNVIK_PLAYER_DATA'"
                OUTPUT_VARIABLE document RESULT_VARIABLE status)
string(STRIP "${document}" document)
if(NOT status EQUAL 0 OR NOT document MATCHES "^{\"SchemaVersion\":1,\"CurrentLevel\":2,")
  message(FATAL_ERROR "stored document: ${document}")
endif()
if(document MATCHES "[ \n]")
  message(FATAL_ERROR "the stored document is not compact: ${document}")
endif()
message(STATUS "${document}")
