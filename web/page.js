// The page: zoomqt run in the browser, in a Web Worker (web/runworker.js),
// its screen shown as zoomqt-view shows it. What a key does, which screen
// is shown and what the status says are decided by zoomqt-view's own state
// machine (zoomqt-player.js, tools/web/pageplayer.cpp), which also paints
// the pictures; this script only carries messages, keys and buttons to it
// and shows what it answers.
//
// The run's worker is the build with threads where the page is
// cross-origin isolated (its server sends COOP and COEP: SharedArrayBuffer
// is there), else the build with one thread; the same files either way.
'use strict';

(function () {
  const WIDTH = 1024;
  const HEIGHT = 768;
  const FRAMECOUNT = 44;
  const DEFAULTPACE = 30;

  const $ = (id) => document.getElementById(id);
  const stage = $('stage');
  const canvas = $('screen');
  const context = canvas.getContext('2d');
  const status = $('status');
  const announce = $('announce');
  const mode = $('mode');

  // ?pace= is read as zoomqt reads ZOOMQT_PACE: a decimal number of
  // seconds, 0 or more, empty as not given. Anything else is said, and the
  // default taken.
  function readpace(text, said) {
    if (text === null || text === '') return DEFAULTPACE;
    const seconds = Number(text);
    if (/^-?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?$/.test(text) && Number.isFinite(seconds) && seconds >= 0) {
      return seconds;
    }
    said.push(`pace=${text}: not a number of seconds (0 or more); the pace is ${DEFAULTPACE} s`);
    return DEFAULTPACE;
  }

  // A whole number from first to last, or none (said when given wrongly).
  function readcount(name, text, first, last, said) {
    if (text === null) return null;
    const n = Number(text);
    if (/^\d+$/.test(text) && n >= first && n <= last) return n;
    said.push(`${name}=${text}: not a number from ${first} to ${last}; left out`);
    return null;
  }

  const params = new URLSearchParams(location.search);
  const said = [];
  const pace = readpace(params.get('pace'), said);
  const start = readcount('start', params.get('start'), 1, FRAMECOUNT, said);
  const cores = Math.max(1, navigator.hardwareConcurrency || 1);
  const askedthreads = readcount('threads', params.get('threads'), 1, cores, said);
  const isolated = self.crossOriginIsolated === true;
  const threads = isolated ? askedthreads || cores : 1;
  if (!isolated && askedthreads !== null) said.push(`threads=${askedthreads}: this page cannot have threads`);

  // What the run does, as the player needs to know it.
  const run = {
    phase: 'starting', // starting, drawing, ended, writergone
    finished: 0, // frame-end screens there are
    request: 0, // the last request sent: 0 run, 1 pause, 2 full speed
    status: -1, // the exit status once ended
    live: null, // {pixels, palette}
    frames: [],
    seconds: 0,
  };

  let player = null;
  let handle = 0;
  let dirty = true;
  let lastpicture = null;
  let lastlegend = false;
  let lastsize = '';
  let shots = 0;
  let lines = [];

  function call(name, result, types, args) {
    return player.ccall(name, result, types, args);
  }

  function tell() {
    call('zoomqtplayerrun', null, ['number', 'string', 'number', 'number', 'number'],
         [handle, run.phase, run.finished, run.request, run.status]);
  }

  function flags() {
    const f = call('zoomqtplayerflags', 'number', ['number'], [handle]);
    return {fullscreen: (f & 1) !== 0, legend: (f & 2) !== 0, replaying: (f & 4) !== 0};
  }

  function stepped() {
    return call('zoomqtplayerstepped', 'number', ['number'], [handle]);
  }

  function statustext() {
    return call('zoomqtplayerstatus', 'string', ['number'], [handle]);
  }

  // The screen shown now: a finished frame's end screen, or the live one.
  function shownpicture() {
    const k = stepped();
    return k >= 0 && run.frames[k] ? run.frames[k] : run.live;
  }

  // The picture as RGBA bytes of width x height, with or without labels.
  function paint(picture, legend, width, height) {
    player.HEAPU8.set(picture.pixels, call('zoomqtplayerpixels', 'number', ['number'], [handle]));
    player.HEAPU8.set(picture.palette, call('zoomqtplayerpalette', 'number', ['number'], [handle]));
    const at = call('zoomqtplayerpaint', 'number', ['number', 'number', 'number', 'number'],
                    [handle, legend ? 1 : 0, width, height]);
    return new ImageData(new Uint8ClampedArray(player.HEAPU8.buffer, at, width * height * 4).slice(), width, height);
  }

  // The largest whole number of device pixels a screen pixel that fits the
  // stage; where not even one fits, the screen averaged down, aspect kept.
  function placement() {
    const box = stage.getBoundingClientRect();
    const ratio = window.devicePixelRatio || 1;
    const w = Math.max(1, Math.floor(box.width * ratio));
    const h = Math.max(1, Math.floor(box.height * ratio));
    const factor = Math.min(Math.floor(w / WIDTH), Math.floor(h / HEIGHT));
    if (factor >= 1) {
      return {width: WIDTH, height: HEIGHT, css: [WIDTH * factor / ratio, HEIGHT * factor / ratio]};
    }
    let dw = w;
    let dh = Math.floor(w * HEIGHT / WIDTH);
    if (dh > h) {
      dh = h;
      dw = Math.floor(h * WIDTH / HEIGHT);
    }
    return {width: Math.max(dw, 1), height: Math.max(dh, 1), css: [dw / ratio, dh / ratio]};
  }

  function draw() {
    const picture = shownpicture();
    const legend = flags().legend;
    const place = placement();
    const size = `${place.width}x${place.height}x${place.css}`;
    if (!dirty && picture === lastpicture && legend === lastlegend && size === lastsize) return;
    dirty = false;
    lastpicture = picture;
    lastlegend = legend;
    lastsize = size;
    if (canvas.width !== place.width || canvas.height !== place.height) {
      canvas.width = place.width;
      canvas.height = place.height;
    }
    canvas.style.width = `${place.css[0]}px`;
    canvas.style.height = `${place.css[1]}px`;
    if (!picture) {
      context.fillStyle = '#000';
      context.fillRect(0, 0, canvas.width, canvas.height);
      return;
    }
    context.putImageData(paint(picture, legend, place.width, place.height), 0, 0);
  }

  // A screen as a PNG: 1024 x 768, the colours the page shows.
  function pngof(picture) {
    const whole = document.createElement('canvas');
    whole.width = WIDTH;
    whole.height = HEIGHT;
    whole.getContext('2d').putImageData(paint(picture, false, WIDTH, HEIGHT), 0, 0);
    return new Promise((resolve) => whole.toBlob(resolve, 'image/png'));
  }

  function download(blob, name) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  }

  // S: what is shown, without the labels, under the next name.
  async function screenshot() {
    const picture = shownpicture();
    if (!picture) return;
    shots += 1;
    const name = `zoomqt-screen-${String(shots).padStart(3, '0')}.png`;
    download(await pngof(picture), name);
    say(`saved ${name}`);
  }

  function say(text) {
    lines = lines.concat(text).slice(-3);
    rendermode();
  }

  function rendermode() {
    let text;
    if (isolated) {
      text = `Runs on ${threads} thread${threads === 1 ? '' : 's'} (the page is cross-origin isolated).`;
    } else {
      text = 'Runs on one thread: this page is not cross-origin isolated (its server sends no ' +
             'Cross-Origin-Opener-Policy and Cross-Origin-Embedder-Policy headers), so it cannot ' +
             'have threads. Everything else works the same.';
    }
    text += pace > 0 ? ` Paced over about ${pace} s.` : ' At full speed.';
    if (run.phase === 'ended') text += ` The run took ${run.seconds.toFixed(1)} s.`;
    mode.textContent = [text].concat(said, lines).join(' ');
  }

  // The request for the run, where the run takes requests: a paced run
  // that draws (a run at full speed never asks, as zoomqt-view's).
  function send(request) {
    if (!(pace > 0) || run.phase !== 'drawing') return;
    if (requestword) Atomics.store(requestword, 0, request);
    else worker.postMessage({kind: 'request', value: request});
    run.request = request;
  }

  function press(name, digit) {
    if (!player) return;
    tell();
    if (name === 'screenshot') screenshot();
    const request = call('zoomqtplayerpress', 'number', ['number', 'string', 'number'], [handle, name, digit || 0]);
    if (request >= 0) send(request);
    followfullscreen();
    dirty = true;
    refresh();
    announce.textContent = statustext();
  }

  // Full screen follows the player's state, and the player follows the
  // browser when the browser leaves full screen itself (its own Esc).
  function followfullscreen() {
    const wanted = flags().fullscreen;
    const now = document.fullscreenElement !== null;
    if (wanted && !now) {
      const request = $('player').requestFullscreen ? $('player').requestFullscreen() : Promise.reject();
      request.catch(() => {
        if (flags().fullscreen) call('zoomqtplayerpress', 'number', ['number', 'string', 'number'], [handle, 'fullscreen', 0]);
        say('full screen is not available here');
      });
    } else if (!wanted && now) {
      document.exitFullscreen().catch(() => {});
    }
  }

  document.addEventListener('fullscreenchange', () => {
    if (player && document.fullscreenElement === null && flags().fullscreen) {
      tell();
      call('zoomqtplayerpress', 'number', ['number', 'string', 'number'], [handle, 'fullscreen', 0]);
    }
    dirty = true;
  });

  const KEYS = {
    ' ': 'space', Enter: 'enter', ArrowLeft: 'previous', ',': 'previous', ArrowRight: 'next', '.': 'next',
    Home: 'first', End: 'last', f: 'fullscreen', F: 'fullscreen', Escape: 'escape', l: 'legend', L: 'legend',
    s: 'screenshot', S: 'screenshot',
  };

  document.addEventListener('keydown', (event) => {
    if (event.ctrlKey || event.metaKey || event.altKey || event.defaultPrevented) return;
    if ($('legend').open) return;
    const target = event.target;
    // The frame field takes its own typing; a button its own Space and
    // Enter, a link its own Enter.
    if (target instanceof HTMLInputElement) return;
    if (target instanceof HTMLButtonElement && (event.key === ' ' || event.key === 'Enter')) return;
    if (target instanceof HTMLAnchorElement && event.key === 'Enter') return;
    if (event.key >= '0' && event.key <= '9' && event.key.length === 1) {
      event.preventDefault();
      press('digit', Number(event.key));
      return;
    }
    const name = KEYS[event.key];
    if (!name) return;
    event.preventDefault();
    press(name, 0);
  });

  // The buttons: the same keys for those without a keyboard. A click with
  // the mouse leaves the focus where it was, so that Space stays the
  // page's key.
  const BUTTONS = {
    play: 'space', fast: 'enter', first: 'first', previous: 'previous', next: 'next', last: 'last',
    full: 'fullscreen', labels: 'legend', save: 'screenshot',
  };
  for (const [id, name] of Object.entries(BUTTONS)) {
    const button = $(id);
    button.addEventListener('mousedown', (event) => event.preventDefault());
    button.addEventListener('click', () => press(name, 0));
  }
  $('goto').addEventListener('submit', (event) => {
    event.preventDefault();
    const field = $('frame');
    const digits = field.value.replace(/\D/g, '');
    field.value = '';
    if (digits === '') return;
    for (const d of digits) press('digit', Number(d));
    press('enter', 0);
  });
  $('legendbutton').addEventListener('click', () => $('legend').showModal());

  function setbutton(id, enabled, label) {
    const button = $(id);
    button.disabled = !enabled;
    if (label !== undefined && button.textContent !== label) button.textContent = label;
  }

  function refresh() {
    const f = flags();
    const text = statustext();
    if (status.textContent !== text) status.textContent = text;
    const title = `${text} - zoomqt`;
    if (document.title !== title) document.title = title;
    const drawing = run.phase === 'drawing';
    const after = (run.phase === 'ended' || run.phase === 'writergone') && run.finished > 0;
    let play = 'Pause';
    if (after) play = f.replaying ? 'Pause replay' : 'Replay';
    else if (drawing && run.request === 1) play = 'Resume';
    setbutton('play', after || drawing && pace > 0, play);
    setbutton('fast', drawing && pace > 0 && run.request !== 2);
    for (const id of ['first', 'previous', 'next', 'last']) setbutton(id, run.finished > 0);
    setbutton('save', run.live !== null);
    $('labels').setAttribute('aria-pressed', String(f.legend));
    $('full').setAttribute('aria-pressed', String(f.fullscreen));
    draw();
  }

  function tick() {
    if (player) {
      tell();
      call('zoomqtplayerfollow', null, ['number'], [handle]);
      refresh();
    }
    requestAnimationFrame(tick);
  }

  // The run's files as links, and its final screen as a PNG.
  async function offerfiles(files) {
    const list = $('files');
    for (const f of files) {
      const item = document.createElement('li');
      const link = document.createElement('a');
      link.href = URL.createObjectURL(new Blob([f.bytes], {type: 'application/octet-stream'}));
      link.download = f.name;
      link.textContent = f.name;
      item.append(link, ` (${f.bytes.byteLength.toLocaleString('en')} bytes)`);
      list.append(item);
    }
    if (run.live) {
      const item = document.createElement('li');
      const link = document.createElement('a');
      link.href = URL.createObjectURL(await pngof(run.live));
      link.download = 'zoomqt-final-screen.png';
      link.textContent = 'zoomqt-final-screen.png';
      item.append(link, ' (the final screen, 1024 x 768)');
      list.append(item);
    }
    $('downloads').hidden = false;
    dirty = true;
  }

  const worker = new Worker(isolated ? 'zoomqt-run-threads.js' : 'zoomqt-run.js');
  const requestword = isolated ? new Int32Array(new SharedArrayBuffer(4)) : null;

  worker.onmessage = (event) => {
    const m = event.data;
    switch (m.kind) {
      case 'ready':
        break;
      case 'live':
        run.live = {pixels: new Uint8Array(m.pixels), palette: new Uint8Array(m.palette)};
        if (run.phase === 'starting') run.phase = 'drawing';
        dirty = true;
        break;
      case 'frame':
        run.frames[m.k] = {pixels: new Uint8Array(m.pixels), palette: new Uint8Array(m.palette)};
        run.finished = Math.max(run.finished, m.k + 1);
        break;
      case 'said':
        say(m.text);
        break;
      case 'ended':
        run.phase = 'ended';
        run.status = m.status;
        run.seconds = m.seconds;
        rendermode();
        offerfiles(m.files);
        announce.textContent = `the run ended with status ${m.status}; its files can be saved below the controls`;
        break;
      case 'failed':
        run.phase = 'writergone';
        say(`the run stopped: ${m.text}`);
        break;
    }
  };
  worker.onerror = (event) => {
    run.phase = 'writergone';
    say(`the run stopped: ${event.message || 'its worker failed'}`);
  };

  rendermode();
  zoomqtplayer().then((module) => {
    player = module;
    const replaypace = pace > 0 ? pace : DEFAULTPACE;
    handle = call('zoomqtplayernew', 'number', ['number', 'number'], [replaypace, start === null ? -1 : start - 1]);
    worker.postMessage({kind: 'start', pace, threads: isolated ? threads : 0,
                        request: requestword ? requestword.buffer : null});
    window.addEventListener('resize', () => { dirty = true; });
    requestAnimationFrame(tick);
  }, (error) => {
    status.textContent = `the player could not be loaded: ${error}`;
  });
})();
