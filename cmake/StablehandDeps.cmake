# Third-party libraries, all from Debian packages (see scripts/install-deps).
# Header-only libraries are exposed through small interface targets, each with an include root of
# its own holding only its folder: under Emscripten /usr/include is never on the include path, and
# code that does not link nlohmann-json (only assets and services do) cannot include it.
set(STABLEHAND_SYSINC ${CMAKE_BINARY_DIR}/layers/system)
foreach(lib glm nlohmann)
  if(EXISTS /usr/include/${lib} AND NOT EXISTS ${STABLEHAND_SYSINC}/${lib}/${lib})
    file(MAKE_DIRECTORY ${STABLEHAND_SYSINC}/${lib})
    file(CREATE_LINK /usr/include/${lib} ${STABLEHAND_SYSINC}/${lib}/${lib} SYMBOLIC)
  endif()
endforeach()

add_library(stablehand_glm INTERFACE)
target_include_directories(stablehand_glm SYSTEM INTERFACE ${STABLEHAND_SYSINC}/glm)
target_compile_definitions(stablehand_glm INTERFACE GLM_FORCE_XYZW_ONLY GLM_ENABLE_EXPERIMENTAL GLM_FORCE_SILENT_WARNINGS)

add_library(stablehand_json INTERFACE)
target_include_directories(stablehand_json SYSTEM INTERFACE ${STABLEHAND_SYSINC}/nlohmann)

add_library(stablehand_stb INTERFACE)
target_include_directories(stablehand_stb SYSTEM INTERFACE /usr/include/stb)

if(STABLEHAND_TESTS AND NOT EMSCRIPTEN)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(STABLEHAND_BENCH AND NOT EMSCRIPTEN)
  find_package(benchmark REQUIRED)
endif()
