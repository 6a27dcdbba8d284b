list(APPEND GAME_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/framework_types.cpp
  ${CMAKE_CURRENT_LIST_DIR}/functions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/debugger.cpp
  ${CMAKE_CURRENT_LIST_DIR}/disable_destroyer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/state_default.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui_manager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/level_manager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_data.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scriptable_initializer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/processor_deferred_operation.cpp)
