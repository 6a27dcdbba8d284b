# Audio: sound sets, tool sounds, the random-sound sequence and the sound packs.
list(APPEND GAME_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/audio_types.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sounds.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tool_sounds.cpp
  ${CMAKE_CURRENT_LIST_DIR}/random_sounds.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sound_holder.cpp)
