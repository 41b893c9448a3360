# One library per game folder: every .cpp in the folder (picked up as files are
# added). Game folders call one another (a piece releases balloons, the lanes
# report the win to the controller), so they may link each other; CMake
# repeats static libraries on the link line as cycles need.
function(qm_game_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  qm_library(${name} SOURCES ${sources} DEPS qm_platform ${ARG_DEPS})
endfunction()
