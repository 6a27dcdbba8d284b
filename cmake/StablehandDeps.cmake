# Third-party libraries, all from Debian packages (see scripts/install-deps).
# Header-only libraries are exposed through small interface targets so that, under
# Emscripten, only their own folders are put on the include path.
set(STABLEHAND_SYSINC ${CMAKE_BINARY_DIR}/sysinc)
foreach(lib glm nlohmann)
  if(EXISTS /usr/include/${lib} AND NOT EXISTS ${STABLEHAND_SYSINC}/${lib})
    file(MAKE_DIRECTORY ${STABLEHAND_SYSINC})
    file(CREATE_LINK /usr/include/${lib} ${STABLEHAND_SYSINC}/${lib} SYMBOLIC)
  endif()
endforeach()

add_library(stablehand_glm INTERFACE)
target_include_directories(stablehand_glm SYSTEM INTERFACE ${STABLEHAND_SYSINC})
target_compile_definitions(stablehand_glm INTERFACE GLM_FORCE_XYZW_ONLY GLM_ENABLE_EXPERIMENTAL GLM_FORCE_SILENT_WARNINGS)

add_library(stablehand_json INTERFACE)
target_include_directories(stablehand_json SYSTEM INTERFACE ${STABLEHAND_SYSINC})

add_library(stablehand_stb INTERFACE)
target_include_directories(stablehand_stb SYSTEM INTERFACE /usr/include/stb)

if(STABLEHAND_TESTS AND NOT EMSCRIPTEN)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(STABLEHAND_BENCH AND NOT EMSCRIPTEN)
  find_package(benchmark REQUIRED)
endif()
