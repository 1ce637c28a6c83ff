// Linked into the WebAssembly node programs (--pre-js): their environment
// is the one node was started with, as a native program's is, instead of
// Emscripten's fixed few variables.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  Object.assign(ENV, process.env);
});
