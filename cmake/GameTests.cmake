# One test executable per game folder: every *Test.cpp in the folder (picked
# up as files are added), linked with the folder's library and what it needs.
function(qm_game_tests name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp)
  if(sources)
    qm_test(${name} SOURCES ${sources} DEPS ${ARG_DEPS})
  endif()
endfunction()
