# Camera: camera states on the virtual-camera rig, and constant-width framing.
list(APPEND GAME_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/camera_types.cpp
  ${CMAKE_CURRENT_LIST_DIR}/camera_controller.cpp
  ${CMAKE_CURRENT_LIST_DIR}/camera_constant_width.cpp)
