# Dirt and models: the mask-painting and piece-count cleaners, the mud lump (the models add their files here).
list(APPEND GAME_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/dirt_types.cpp
  ${CMAKE_CURRENT_LIST_DIR}/texture_cleaner_data.cpp
  ${CMAKE_CURRENT_LIST_DIR}/texture_cleaner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mud.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mesh_readeable.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hoof.cpp
  ${CMAKE_CURRENT_LIST_DIR}/solar_panel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rope_point.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rope.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rope_segment.cpp
  ${CMAKE_CURRENT_LIST_DIR}/horseshoe.cpp
  ${CMAKE_CURRENT_LIST_DIR}/foam_bubbles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/foam_bubble_pool.cpp
  ${CMAKE_CURRENT_LIST_DIR}/horse.cpp)
