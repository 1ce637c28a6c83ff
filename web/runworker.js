// The run's worker: linked before the run's own script (tools/web/pagerun.cpp,
// --pre-js), in its build with threads and in its build with one. The page
// posts {kind: 'start', pace, threads, request}; the worker answers
//   {kind: 'ready', threads}                      the run starts
//   {kind: 'live', pixels, palette}               the live screen, as published
//   {kind: 'frame', k, pixels, palette}           frame k's end screen (k from 0)
//   {kind: 'said', text}                          a line the run wrote
//   {kind: 'ended', status, seconds, files}       the run's exit status and its
//                                                 three files, [{name, bytes}]
//   {kind: 'failed', text}                        the run stopped without ending
// pixels are 1024 x 768 palette indices, palette 256 x red, green, blue
// (0..63). The request word (0 run, 1 pause, 2 full speed) is shared memory
// the page writes (an Int32Array over a SharedArrayBuffer) where the page is
// cross-origin isolated; else the page posts {kind: 'request', value} and
// the run reads it at its next turn.
var zoomqtworker = (function () {
  'use strict';
  const PIXELS = 1024 * 768;
  const FILES = ['ZOOMQT.005', 'ZOOMQT.006', 'ZOOMQT.007'];
  let shared = null; // the request word with threads
  let posted = 0; // the request word with one thread
  let started = 0;
  const turns = new MessageChannel();
  let waiting = [];
  turns.port1.onmessage = () => {
    const ready = waiting;
    waiting = [];
    ready.forEach((resolve) => resolve());
  };

  // A copy of the run's memory: never shared, so it can be handed over.
  function copy(at, size) {
    return new Uint8Array(wasmMemory.buffer, at, size).slice().buffer;
  }

  return {
    live(pixels, palette) {
      const message = {kind: 'live', pixels: copy(pixels, PIXELS), palette: copy(palette, 768)};
      postMessage(message, [message.pixels, message.palette]);
    },
    frame(k, pixels, palette) {
      const message = {kind: 'frame', k, pixels: copy(pixels, PIXELS), palette: copy(palette, 768)};
      postMessage(message, [message.pixels, message.palette]);
    },
    request() {
      return (shared ? Atomics.load(shared, 0) : posted) >>> 0;
    },
    // Resolves once the messages already waiting have been taken in.
    turn() {
      return new Promise((resolve) => {
        waiting.push(resolve);
        turns.port2.postMessage(0);
      });
    },
    ended(status) {
      const files = FILES.map((name) => ({name, bytes: FS.readFile(name).buffer}));
      postMessage({kind: 'ended', status, seconds: (performance.now() - started) / 1000, files},
                  files.map((f) => f.bytes));
    },
    start(message) {
      if (message.request) shared = new Int32Array(message.request);
      // The library reads the thread count as a native run does.
      if (message.threads) ENV['OMP_NUM_THREADS'] = String(message.threads);
      postMessage({kind: 'ready', threads: message.threads || 1});
      started = performance.now();
      try {
        Module['_zoomqtpagerun'](message.pace);
      } catch (e) {
        // Asyncify's unwinding is no failure; anything else is.
        if (e !== 'unwind') postMessage({kind: 'failed', text: String(e)});
      }
    },
    take(message) {
      if (message.kind === 'request') posted = message.value;
    },
  };
})();

// Only the worker the page started takes messages; the run's threads are
// workers of their own, which load this script too, marked as threads.
if (!Module['ENVIRONMENT_IS_PTHREAD']) {
  let startmessage = null;
  let initialized = false;
  const begin = () => {
    if (startmessage && initialized) zoomqtworker.start(startmessage);
  };
  Module['print'] = (text) => postMessage({kind: 'said', text});
  Module['printErr'] = (text) => postMessage({kind: 'said', text});
  Module['onAbort'] = (what) => postMessage({kind: 'failed', text: String(what)});
  Module['onRuntimeInitialized'] = () => {
    initialized = true;
    begin();
  };
  self.onmessage = (event) => {
    if (event.data.kind === 'start') {
      startmessage = event.data;
      begin();
    } else {
      zoomqtworker.take(event.data);
    }
  };
}
