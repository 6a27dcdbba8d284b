# Tools and input: pointer input and drag detection (the dragged tools add their files here).
list(APPEND GAME_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tools_types.cpp
  ${CMAKE_CURRENT_LIST_DIR}/free_drag_controller.cpp
  ${CMAKE_CURRENT_LIST_DIR}/drag_controller.cpp
  ${CMAKE_CURRENT_LIST_DIR}/touch_manager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mouse_input.cpp)
