# The folders of src/, top first: each may use only itself and the folders after it. The build links
# one library per folder in this order, and the layering test reads the includes by it.
set(tarnwick_layers host shell reader archive imaging display input music process platform)
# tkmtool's folders (tools/tkmtool), top first, above all of src/: its commands sit in the folder of
# their job, main and the commands' table in tools/tkmtool itself.
set(tkmtool_layers web_edition text_edition authoring common)
# The viewer's layers below host, bottom first, as both builds (native and browser) compile them.
set(tarnwick_viewer_layers ${tarnwick_layers})
list(REMOVE_ITEM tarnwick_viewer_layers host)
list(REVERSE tarnwick_viewer_layers)
# Each layer's pieces over a native library (libxmp, libjpeg), with what only they use: the native
# build makes them object sets of their own, the browser build leaves them out and puts its own from
# src/host/browser in their place (the page plays the module's rendition, JPEG members come decoded).
set(tarnwick_native_pieces_platform module_player.cpp)
set(tarnwick_native_pieces_imaging jpeg_to_bmp.cpp bmp_writer.cpp)
set(tarnwick_source_dir ${CMAKE_CURRENT_LIST_DIR}/..)
cmake_path(NORMAL_PATH tarnwick_source_dir)

# tarnwick_native_pieces(LAYER OUT): the paths of src/LAYER's native pieces.
function(tarnwick_native_pieces layer out)
  list(TRANSFORM tarnwick_native_pieces_${layer} PREPEND ${tarnwick_source_dir}src/${layer}/ OUTPUT_VARIABLE pieces)
  set(${out} ${pieces} PARENT_SCOPE)
endfunction()

# tarnwick_layer_sources(LAYER OUT): the sources of src/LAYER but its native pieces.
function(tarnwick_layer_sources layer out)
  file(GLOB sources CONFIGURE_DEPENDS ${tarnwick_source_dir}src/${layer}/*.cpp)
  tarnwick_native_pieces(${layer} pieces)
  if(pieces)
    list(REMOVE_ITEM sources ${pieces})
  endif()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()
