# How the WebAssembly build's executables are linked, target by target, so
# that programs of other kinds (a page in a browser, a build with threads)
# can be linked beside them from the same objects with settings of their own.
#
# zoomqt::nodeprogram: a program that `node NAME.js` runs as a command, in
# the current directory, with the host's files (NODERAWFS), the environment
# node was started with (wasm32-nodeenvironment.js), its exit status, and
# standard output flushed at exit. The .wasm is compiled as the program
# loads (WASM_ASYNC_COMPILATION=0): under node 18 and later, which have
# fetch, Emscripten 3.1.6's loader would otherwise try to fetch the local
# .wasm and fail. Every program and test program of this build is one.
add_library(zoomqt_nodeprogram INTERFACE)
add_library(zoomqt::nodeprogram ALIAS zoomqt_nodeprogram)
target_link_options(zoomqt_nodeprogram INTERFACE
  -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sWASM_ASYNC_COMPILATION=0 -sENVIRONMENT=node
  "SHELL:--pre-js ${CMAKE_CURRENT_LIST_DIR}/wasm32-nodeenvironment.js")
set_property(TARGET zoomqt_nodeprogram APPEND PROPERTY INTERFACE_LINK_DEPENDS
  ${CMAKE_CURRENT_LIST_DIR}/wasm32-nodeenvironment.js)

# Makes target an executable of the kind named: nodeprogram.
function(zoomqt_wasm_executable target)
  target_link_libraries(${target} PRIVATE zoomqt::nodeprogram)
endfunction()
