# Include roots: each library sees the headers its place in the link graph allows, and no others.
#
# No target puts engine/include, engine/src or the project root on its include path. Instead every
# library gets roots of its own in the build folder (<build>/layers/<target>/), holding links to
# exactly the headers it exposes:
# - an engine module's public root holds engine/<module>/*.h (from engine/include/engine/<module>/),
#   passed on to everything that links the module, so `#include "engine/ui/canvas.h"` resolves only
#   in code that links engine_ui, directly or through another module;
# - its private root holds <module>/*.h, the headers of its own src/ folder, seen by its own
#   sources alone (they may also include them by bare name, from the same folder);
# - sub-folders come along ("engine/render/sub/x.h", "render/sub/x.h"), but for those of other
#   targets (another root's folder, or one with a CMakeLists.txt): render's has no render/gles3/;
# - a backend's public headers (engine/render/gles3.h ...) sit in its module's folder but the
#   module leaves them out of its root (BACKEND_HEADERS, whether the backend is built here or not):
#   they are in the backend's root, so only code linking the backend sees them; its private root is
#   its own src/ subfolder;
# - the game's root holds game/, the content generators' content/generators/.
# A new header in one of these folders is linked on the next configure, which a build runs by itself
# (the folders are globbed with CONFIGURE_DEPENDS). The roots live under the build folder, so
# ccache's base directory keeps their paths relative and a second clone reuses the cache.
set(STABLEHAND_LAYERS_DIR ${CMAKE_BINARY_DIR}/layers)

# stablehand_header_root(<target> PUBLIC|PRIVATE <prefix> <folder> [TREE] [HEADERS <file>...]
#                        [EXCEPT <file>...])
# Gives <target> an include root where the headers in <folder> are reached as "<prefix>/<file>":
# all of its *.h files but those named in EXCEPT, and its sub-folders but those of other targets;
# with HEADERS, only the files named; with TREE, the whole folder as it is.
function(stablehand_header_root target scope prefix folder)
  cmake_parse_arguments(ARG "TREE" "" "HEADERS;EXCEPT" ${ARGN})
  string(TOLOWER ${scope} kind)
  set(root ${STABLEHAND_LAYERS_DIR}/${target}/${kind})
  target_include_directories(${target} ${scope} ${root})
  if(scope STREQUAL "PRIVATE")
    set_property(TARGET ${target} APPEND PROPERTY STABLEHAND_PRIVATE_ROOTS ${root})
  endif()
  foreach(header ${ARG_HEADERS} ${ARG_EXCEPT})
    if(NOT EXISTS ${folder}/${header})
      message(FATAL_ERROR "include root of ${target}: there is no header ${folder}/${header}")
    endif()
  endforeach()
  set(dir ${root}/${prefix})
  set_property(GLOBAL APPEND PROPERTY STABLEHAND_HEADER_ROOTS ${dir})
  set_property(GLOBAL PROPERTY STABLEHAND_HEADER_ROOT_FOLDER_${dir} ${folder})
  set_property(GLOBAL PROPERTY STABLEHAND_HEADER_ROOT_TREE_${dir} ${ARG_TREE})
  set_property(GLOBAL PROPERTY STABLEHAND_HEADER_ROOT_HEADERS_${dir} ${ARG_HEADERS})
  set_property(GLOBAL PROPERTY STABLEHAND_HEADER_ROOT_EXCEPT_${dir} ${ARG_EXCEPT})
endfunction()

# Makes (or brings up to date) the links of every root; called once, after every target is defined.
function(stablehand_make_header_roots)
  get_property(roots GLOBAL PROPERTY STABLEHAND_HEADER_ROOTS)
  set(folders)
  foreach(dir ${roots})
    get_property(folder GLOBAL PROPERTY STABLEHAND_HEADER_ROOT_FOLDER_${dir})
    list(APPEND folders ${folder})
  endforeach()
  foreach(dir ${roots})
    get_property(folder GLOBAL PROPERTY STABLEHAND_HEADER_ROOT_FOLDER_${dir})
    get_property(tree GLOBAL PROPERTY STABLEHAND_HEADER_ROOT_TREE_${dir})
    get_property(headers GLOBAL PROPERTY STABLEHAND_HEADER_ROOT_HEADERS_${dir})
    get_property(except GLOBAL PROPERTY STABLEHAND_HEADER_ROOT_EXCEPT_${dir})
    if(NOT IS_DIRECTORY ${folder})
      message(FATAL_ERROR "include root ${dir}: ${folder} is not a folder")
    endif()
    if(tree)
      _stablehand_link(${folder} ${dir})
      continue()
    endif()
    if(headers)
      set(wanted ${headers})
    else()
      file(GLOB wanted RELATIVE ${folder} CONFIGURE_DEPENDS ${folder}/*.h)
      if(except)
        list(REMOVE_ITEM wanted ${except})
      endif()
      file(GLOB entries RELATIVE ${folder} LIST_DIRECTORIES true CONFIGURE_DEPENDS ${folder}/*)
      foreach(entry ${entries})
        set(path ${folder}/${entry})
        if(IS_DIRECTORY ${path} AND NOT path IN_LIST folders AND NOT EXISTS ${path}/CMakeLists.txt)
          list(APPEND wanted ${entry})
        endif()
      endforeach()
    endif()
    # Links left from an earlier configure that no longer belong (a header removed or excepted).
    if(IS_DIRECTORY ${dir} AND NOT IS_SYMLINK ${dir})
      file(GLOB present RELATIVE ${dir} ${dir}/*)
      foreach(entry ${present})
        if(NOT entry IN_LIST wanted)
          file(REMOVE ${dir}/${entry})
        endif()
      endforeach()
    else()
      file(REMOVE ${dir})
      file(MAKE_DIRECTORY ${dir})
    endif()
    foreach(header ${wanted})
      _stablehand_link(${folder}/${header} ${dir}/${header})
    endforeach()
  endforeach()
endfunction()

function(_stablehand_link target link)
  if(IS_SYMLINK ${link})
    file(READ_SYMLINK ${link} current)
    if(current STREQUAL target)
      return()
    endif()
    file(REMOVE ${link})
  elseif(EXISTS ${link})
    file(REMOVE_RECURSE ${link})
  endif()
  get_filename_component(parent ${link} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${target} ${link} SYMBOLIC)
endfunction()
