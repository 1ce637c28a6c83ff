# How the WebAssembly build's executables are linked, target by target, so
# that programs of other kinds (the page's, with threads and without) are
# linked beside them with settings of their own.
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

# The page's programs (tools/web, web/): each a script and its .wasm that
# a browser loads, with no file system but Emscripten's memory one.
#
# zoomqt::pageworker: the run in a Web Worker with one thread (ASYNCIFY, so
# that the run can give the worker's event loop a turn at its waits: the
# page's messages come in then), the worker's side of the page before the
# program's own script (web/runworker.js).
add_library(zoomqt_pageworker INTERFACE)
add_library(zoomqt::pageworker ALIAS zoomqt_pageworker)
set(ZOOMQT_RUNWORKER_JS ${PROJECT_SOURCE_DIR}/web/runworker.js)
target_link_options(zoomqt_pageworker INTERFACE
  -sENVIRONMENT=worker -sASYNCIFY=1 "SHELL:--pre-js ${ZOOMQT_RUNWORKER_JS}")
set_property(TARGET zoomqt_pageworker APPEND PROPERTY INTERFACE_LINK_DEPENDS ${ZOOMQT_RUNWORKER_JS})

# zoomqt::pageworkerthreads: the same with threads, for a page that is
# cross-origin isolated (SharedArrayBuffer). Every object is compiled with
# -pthread. A pool of workers as large as the processors the browser
# reports is started with the module, so that the run's crew of threads
# starts at once without the worker's event loop. Its memory may grow, as
# every program's here: the worker's script takes a fresh view of it for
# each copy (wasmMemory.buffer), which is what Emscripten's warning about
# growth with threads is about, so the warning is left out.
add_library(zoomqt_pageworkerthreads INTERFACE)
add_library(zoomqt::pageworkerthreads ALIAS zoomqt_pageworkerthreads)
target_link_options(zoomqt_pageworkerthreads INTERFACE
  -pthread -sENVIRONMENT=worker -sPTHREAD_POOL_SIZE=navigator.hardwareConcurrency -Wno-pthreads-mem-growth
  "SHELL:--pre-js ${ZOOMQT_RUNWORKER_JS}")
set_property(TARGET zoomqt_pageworkerthreads APPEND PROPERTY INTERFACE_LINK_DEPENDS ${ZOOMQT_RUNWORKER_JS})

# zoomqt::pagescript: a module the page's own script loads (MODULARIZE: a
# function named after the target's EXPORT_NAME property that answers a
# promise of the module), calling its functions with ccall.
add_library(zoomqt_pagescript INTERFACE)
add_library(zoomqt::pagescript ALIAS zoomqt_pagescript)
target_link_options(zoomqt_pagescript INTERFACE
  -sENVIRONMENT=web -sMODULARIZE=1 "-sEXPORT_NAME=$<TARGET_PROPERTY:EXPORT_NAME>"
  "-sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString")

# Makes target an executable of the kind named: nodeprogram (the default),
# pageworker, pageworkerthreads or pagescript.
function(zoomqt_wasm_executable target)
  set(kind nodeprogram)
  if(ARGC GREATER 1)
    set(kind ${ARGV1})
  endif()
  target_link_libraries(${target} PRIVATE zoomqt::${kind})
endfunction()
