# Compiler flags shared by every target of the project.
add_library(stablehand_options INTERFACE)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  target_compile_options(stablehand_options INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
    -Woverloaded-virtual -Wconversion -Wsign-conversion -Wnull-dereference -Wdouble-promotion
    -Wformat=2 -Wimplicit-fallthrough)
  if(STABLEHAND_WERROR)
    target_compile_options(stablehand_options INTERFACE -Werror)
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC 12 reports false positives in libstdc++ containers under -O2/-O3.
    target_compile_options(stablehand_options INTERFACE -Wno-maybe-uninitialized -Wno-null-dereference -Wno-dangling-reference -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread -Wno-restrict)
  endif()
  if(EMSCRIPTEN)
    target_compile_options(stablehand_options INTERFACE -Wno-deprecated-experimental-coroutine -fexceptions)
    target_link_options(stablehand_options INTERFACE -fexceptions)
  endif()
endif()
# The asan preset compiles at -Og -g1: the sanitizers check the same at any level, the release
# preset runs the tests optimised, and -g1 keeps function names, inlined frames and line numbers
# in the stack traces for about a third of the compile time of -O2 -g.
if(STABLEHAND_SANITIZE)
  target_compile_options(stablehand_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(stablehand_options INTERFACE -fsanitize=address,undefined)
endif()

# Precompiled headers: the standard library, GLM and GoogleTest are parsed once per build instead
# of once per source file. Each header set is compiled by one small target and reused by every
# target with the same flags (GCC only takes a precompiled header built with the same code
# generation options, so a target with its own flags keeps parsing the headers). Off under
# Emscripten, whose build is small and not part of the test cycle.
option(STABLEHAND_PCH "Precompile the standard, GLM and GoogleTest headers" ON)
if(EMSCRIPTEN)
  set(STABLEHAND_PCH OFF)
endif()
set(STABLEHAND_PCH_STD
  <algorithm> <array> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring> <functional>
  <limits> <map> <memory> <optional> <string> <string_view> <type_traits> <typeindex>
  <unordered_map> <utility> <vector>
  <glm/glm.hpp> <glm/gtc/quaternion.hpp>)
if(STABLEHAND_PCH)
  # A PCH that GCC refuses is silently ignored: say so, without failing the build.
  target_compile_options(stablehand_options INTERFACE $<$<CXX_COMPILER_ID:GNU>:-Winvalid-pch -Wno-error=invalid-pch>)
  # ccache refuses to cache a compile that uses a precompiled header unless told to be sloppy
  # about it (it still hashes the header's contents).
  if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "(^|/)ccache$")
    set(CMAKE_CXX_COMPILER_LAUNCHER env CCACHE_SLOPPINESS=pch_defines,time_macros ${CMAKE_CXX_COMPILER_LAUNCHER})
  endif()
endif()

# stablehand_pch_target(NAME LIBS... HEADERS...): an object library that only compiles the
# precompiled header for targets that link LIBS.
function(stablehand_pch_target name)
  cmake_parse_arguments(ARG "" "" "LIBS;HEADERS" ${ARGN})
  set(stub ${CMAKE_BINARY_DIR}/pch/${name}.cpp)
  file(CONFIGURE OUTPUT ${stub} CONTENT "// Empty: the target exists to compile its precompiled header.\n")
  add_library(${name} OBJECT ${stub})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
endfunction()

# Adds an engine module library: engine_<name> from the listed sources.
function(stablehand_engine_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(engine_${name} STATIC ${ARG_SOURCES})
  target_include_directories(engine_${name} PUBLIC ${PROJECT_SOURCE_DIR}/engine/include
                                            PRIVATE ${PROJECT_SOURCE_DIR}/engine/src)
  target_link_libraries(engine_${name} PUBLIC ${ARG_DEPS} PRIVATE stablehand_options ${ARG_PRIVATE_DEPS})
  add_library(engine::${name} ALIAS engine_${name})
  stablehand_use_pch(engine_${name})
endfunction()

# stablehand_use_pch(TARGET): TARGET (built with stablehand_options) reuses the precompiled
# standard and GLM headers.
function(stablehand_use_pch target)
  if(NOT STABLEHAND_PCH)
    return()
  endif()
  if(NOT TARGET stablehand_lib_pch)
    stablehand_pch_target(stablehand_lib_pch LIBS stablehand_options stablehand_glm HEADERS ${STABLEHAND_PCH_STD})
  endif()
  target_precompile_headers(${target} REUSE_FROM stablehand_lib_pch)
endfunction()

# Adds a GoogleTest executable registered with ctest.
function(stablehand_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE stablehand_options ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  if(STABLEHAND_PCH)
    if(NOT TARGET stablehand_test_pch)
      stablehand_pch_target(stablehand_test_pch LIBS stablehand_options stablehand_glm GTest::gtest
                            HEADERS <gtest/gtest.h> ${STABLEHAND_PCH_STD} <filesystem> <fstream> <sstream>)
    endif()
    target_precompile_headers(${name} REUSE_FROM stablehand_test_pch)
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "STABLEHAND_CONTENT=${PROJECT_SOURCE_DIR}/content")
endfunction()
