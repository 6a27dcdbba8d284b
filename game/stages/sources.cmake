# Cleaning stages: the stage base (the stage controllers add their files here).
list(APPEND GAME_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/stages_types.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cleaner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hoof_cleaner_data.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hoof_cleaner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/horse_cleaner_data.cpp
  ${CMAKE_CURRENT_LIST_DIR}/horse_cleaner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/horseshoe_cleaner_data.cpp
  ${CMAKE_CURRENT_LIST_DIR}/horseshoe_cleaner.cpp)
