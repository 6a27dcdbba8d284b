# One line per file; append new screens and widgets at the end.
list(APPEND GAME_SOURCES ${CMAKE_CURRENT_LIST_DIR}/ui_types.cpp)
list(APPEND GAME_SOURCES ${CMAKE_CURRENT_LIST_DIR}/panel.cpp)
