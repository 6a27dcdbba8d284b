# Compiles go through ccache with the source folder as its base directory and the working directory
# left out of the hash, so that every clone of the same commit (a CI checkout, a second worktree)
# shares one cache: paths under the source folder are hashed relative to it. Another explicit
# CMAKE_CXX_COMPILER_LAUNCHER wins.
if(STABLEHAND_CCACHE AND (NOT CMAKE_CXX_COMPILER_LAUNCHER OR CMAKE_CXX_COMPILER_LAUNCHER STREQUAL "ccache"))
  find_program(STABLEHAND_CCACHE_PROGRAM ccache)
  if(STABLEHAND_CCACHE_PROGRAM)
    set(CMAKE_CXX_COMPILER_LAUNCHER env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1
                                    ${STABLEHAND_CCACHE_PROGRAM})
  endif()
endif()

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
if(STABLEHAND_SANITIZE)
  target_compile_options(stablehand_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(stablehand_options INTERFACE -fsanitize=address,undefined)
endif()

# Adds an engine module library: engine_<name> from the listed sources (in engine/src/<name>/).
# Its public headers (engine/include/engine/<name>/) reach what links it, but for BACKEND_HEADERS,
# the headers of its backends, which only what links a backend sees; the headers of its src/
# folder reach its own sources only (see StablehandLayers.cmake).
function(stablehand_engine_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS;BACKEND_HEADERS" ${ARGN})
  add_library(engine_${name} STATIC ${ARG_SOURCES})
  stablehand_header_root(engine_${name} PUBLIC engine/${name} ${PROJECT_SOURCE_DIR}/engine/include/engine/${name}
                         EXCEPT ${ARG_BACKEND_HEADERS})
  set_property(TARGET engine_${name} PROPERTY STABLEHAND_BACKEND_HEADERS ${ARG_BACKEND_HEADERS})
  stablehand_header_root(engine_${name} PRIVATE ${name} ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(engine_${name} PUBLIC ${ARG_DEPS} PRIVATE stablehand_options ${ARG_PRIVATE_DEPS})
  add_library(engine::${name} ALIAS engine_${name})
endfunction()

# The include roots of a backend target of engine module <module> (engine_render_gles3 of render
# ...): its public headers in engine/include/engine/<module>/ (HEADERS, which the module lists as
# BACKEND_HEADERS), and the headers of its own source folder (FOLDER, relative to the caller's; by
# default the caller's), reached as "<module>/<folder>/<file>".
function(stablehand_backend_headers target module)
  cmake_parse_arguments(ARG "" "FOLDER" "HEADERS" ${ARGN})
  set(folder ${CMAKE_CURRENT_SOURCE_DIR})
  if(ARG_FOLDER)
    set(folder ${folder}/${ARG_FOLDER})
  endif()
  file(RELATIVE_PATH sub ${PROJECT_SOURCE_DIR}/engine/src ${folder})
  get_property(listed TARGET engine_${module} PROPERTY STABLEHAND_BACKEND_HEADERS)
  foreach(header ${ARG_HEADERS})
    if(NOT header IN_LIST listed)
      message(FATAL_ERROR "${target}: engine/${module}/${header} is a backend's header; list it in "
                          "BACKEND_HEADERS of engine_${module}, or engine_${module} passes it on too")
    endif()
  endforeach()
  stablehand_header_root(${target} PUBLIC engine/${module} ${PROJECT_SOURCE_DIR}/engine/include/engine/${module}
                         HEADERS ${ARG_HEADERS})
  stablehand_header_root(${target} PRIVATE ${sub} ${folder})
endfunction()

# Adds a GoogleTest executable registered with ctest. Its sources compile in batches of a few
# files per translation unit (STABLEHAND_TEST_BATCH; 0 or 1: one unit per file): every test file
# parses the same large headers (GoogleTest, JSON, vector maths) again, which was most of the
# build's compile time. Names at file scope (anonymous namespaces included) must therefore be
# unique within one test executable; a clash is a compile error, never a silent mix-up.
set(STABLEHAND_TEST_BATCH 8 CACHE STRING "Test source files compiled together as one unit (0 or 1: one unit per file)")
function(stablehand_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(STABLEHAND_TEST_BATCH GREATER 1)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${STABLEHAND_TEST_BATCH})
  endif()
  target_link_libraries(${name} PRIVATE stablehand_options ${ARG_DEPS} test_support GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "STABLEHAND_CONTENT=${PROJECT_SOURCE_DIR}/content")
endfunction()

# Adds every folder directly under `parent` as a subdirectory. A folder there without its own
# CMakeLists.txt is a configure error rather than silently left out, so a module or test folder
# whose list was lost (or never written) cannot disappear from the build unnoticed. New folders
# make the build configure again.
function(stablehand_add_subfolders parent)
  file(GLOB entries LIST_DIRECTORIES true CONFIGURE_DEPENDS ${parent}/*)
  foreach(entry ${entries})
    if(NOT IS_DIRECTORY ${entry})
      continue()
    endif()
    if(NOT EXISTS ${entry}/CMakeLists.txt)
      file(RELATIVE_PATH shown ${PROJECT_SOURCE_DIR} ${entry})
      message(FATAL_ERROR "${shown}/ has no CMakeLists.txt: add one, or move the folder elsewhere")
    endif()
    add_subdirectory(${entry})
  endforeach()
endfunction()
