# Tools and input: pointer input and drag detection (the dragged tools add their files here).
list(APPEND GAME_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tools_types.cpp
  ${CMAKE_CURRENT_LIST_DIR}/free_drag_controller.cpp
  ${CMAKE_CURRENT_LIST_DIR}/drag_controller.cpp
  ${CMAKE_CURRENT_LIST_DIR}/touch_manager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mouse_input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bool_extension.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vector3_extension.cpp
  ${CMAKE_CURRENT_LIST_DIR}/quaternion3_extension.cpp
  ${CMAKE_CURRENT_LIST_DIR}/speedometer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/drag_movement.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dragged_object.cpp
  ${CMAKE_CURRENT_LIST_DIR}/spatula_settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/grinder_settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/spatula.cpp
  ${CMAKE_CURRENT_LIST_DIR}/grinder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hammer_settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hammer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sponge_settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tube_settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sponge.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tube.cpp)
