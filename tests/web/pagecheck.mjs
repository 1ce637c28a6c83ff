// The page in a real browser: Debian's chromium, headless, driven by
// playwright-core, against the page's folder served by scripts/serve-web.
//
//   node pagecheck.mjs --page DIR --bin DIR --sums FILE --work DIR --serve SCRIPT [--pace SECONDS]
//
// DIR of --page is the built page (build/wasm/web), --bin the native
// programs (zoomqt-view and zoomqt-legend of a Release build), --sums the
// recorded sums (tests/data/reference.sha256), --work a scratch folder,
// --serve scripts/serve-web; --pace the paced runs' pace (default 20).
// Checks, each a line "ok: ..." or the first "FAIL: ..." and status 1:
//   1. cross-origin isolated, at ?pace=0: threads, and the run ends; the
//      three files downloaded equal the recorded sums, and the final
//      screen's PNG and the canvas equal the native zoomqt-view --png
//      pixel for pixel (both decoded by ImageMagick); Space then replays
//      the frame-end screens, and pauses the replay;
//   2. isolated and paced: Space pauses (the screen holds), Home, Right, a
//      typed frame number and the Next button step, each canvas equal to the
//      matching zoomqt-view --frames PNG; L lays the legend over it as
//      zoomqt-legend draws it, S saves what is shown without it; F makes
//      the page full screen with its status, Esc drops a typed number
//      first and then leaves it; Space resumes, End goes back to the live
//      screen;
//   3. without cross-origin isolation: one thread, said on the page; it
//      draws, ?start=2 shows frame 2 once it is finished, Space pauses the
//      run there too (at a pace it cannot keep, so that only its turns of
//      the event loop let the pause in), and Left and Right step.
import {execFileSync} from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';

import {browser, checkfailed, fail, openpage, runseconds, serve, statusof, waitstatus} from './pagebrowser.mjs';

const WIDTH = 1024;
const HEIGHT = 768;

function readoptions(args) {
  const o = {pace: '20'};
  for (let i = 0; i < args.length; i += 2) {
    const name = args[i].replace(/^--/, '');
    if (!['page', 'bin', 'sums', 'work', 'pace', 'serve'].includes(name) || i + 1 >= args.length) {
      console.error(`pagecheck: unknown or incomplete option ${args[i]}`);
      process.exit(2);
    }
    o[name] = args[i + 1];
  }
  for (const needed of ['page', 'bin', 'sums', 'work', 'serve']) {
    if (!o[needed]) {
      console.error(`pagecheck: --${needed} is needed`);
      process.exit(2);
    }
  }
  return o;
}

const options = readoptions(process.argv.slice(2));
const started = Date.now();
const trouble = [];  // the pages' own errors and fetches from elsewhere

function seconds() {
  return ((Date.now() - started) / 1000).toFixed(1);
}

function ok(text) {
  console.log(`ok: ${text} (${seconds()} s)`);
}

function sha256(file) {
  return crypto.createHash('sha256').update(fs.readFileSync(file)).digest('hex');
}

function recordedsums() {
  const sums = {};
  for (const line of fs.readFileSync(options.sums, 'utf8').split('\n')) {
    const m = /^([0-9a-f]{64}) {2}(\S+)$/.exec(line);
    if (m) sums[m[2]] = m[1];
  }
  if (Object.keys(sums).length !== 3) fail(`no three recorded sums in ${options.sums}`);
  return sums;
}

// A PNG's pixels as ImageMagick decodes them: width, height and RGB bytes.
function decoded(file) {
  const size = execFileSync('identify', ['-format', '%w %h', file], {encoding: 'utf8'}).trim().split(' ').map(Number);
  const rgb = execFileSync('convert', [file, '-depth', '8', 'rgb:-'], {maxBuffer: 64 << 20});
  return {width: size[0], height: size[1], rgb};
}

function samepicture(file, reference, what) {
  const a = decoded(file);
  const b = decoded(reference);
  if (a.width !== b.width || a.height !== b.height) {
    fail(`${what}: ${a.width} x ${a.height}, ${path.basename(reference)} is ${b.width} x ${b.height}`);
  }
  if (a.rgb.length !== b.rgb.length) fail(`${what}: ${a.rgb.length} bytes of pixels against ${b.rgb.length}`);
  let differing = 0;
  let first = -1;
  for (let i = 0; i < a.rgb.length; i += 3) {
    if (a.rgb[i] !== b.rgb[i] || a.rgb[i + 1] !== b.rgb[i + 1] || a.rgb[i + 2] !== b.rgb[i + 2]) {
      if (first < 0) first = i / 3;
      differing += 1;
    }
  }
  if (differing > 0) {
    const x = first % a.width;
    const y = Math.floor(first / a.width);
    fail(`${what}: ${differing} pixels differ from ${path.basename(reference)}, the first at x ${x}, y ${y}`);
  }
}

// The native references: the final screen, the 44 frame-end screens, and
// zoomqt-legend's picture of frame 2, from one run of zoomqt-view.
function nativereferences() {
  const dir = path.join(options.work, 'native');
  fs.rmSync(dir, {recursive: true, force: true});
  fs.mkdirSync(dir, {recursive: true});
  const said = execFileSync(path.join(options.bin, 'zoomqt-view'),
                            ['-C', dir, '--png', 'final.png', '--frames', 'frames', '--keep', '-q'], {encoding: 'utf8'});
  const kept = /screen file (\S+) kept/.exec(said);
  if (!kept) fail(`zoomqt-view --keep named no screen file: ${said}`);
  try {
    execFileSync(path.join(options.bin, 'zoomqt-legend'), [kept[1], path.join(dir, 'legend-02.png'), '--frame', '2']);
  } finally {
    fs.rmSync(kept[1], {force: true});
  }
  ok('native references: zoomqt-view --png, --frames and zoomqt-legend --frame 2');
  return {
    final: path.join(dir, 'final.png'),
    frame: (n) => path.join(dir, 'frames', `screen-${String(n).padStart(2, '0')}.png`),
    legend2: path.join(dir, 'legend-02.png'),
  };
}

// The frame number the status shows: "frame 12 of 44, ..." gives 12.
function framein(text) {
  const m = /^frame (\d+) of 44/.exec(text);
  return m ? Number(m[1]) : 0;
}

async function canvaspng(page, file) {
  const [width, height, url] = await page.evaluate(() => {
    const c = document.getElementById('screen');
    return [c.width, c.height, c.toDataURL('image/png')];
  });
  if (width !== WIDTH || height !== HEIGHT) fail(`the canvas is ${width} x ${height}, not the screen's size`);
  fs.writeFileSync(file, Buffer.from(url.split(',')[1], 'base64'));
  return file;
}

// The screen a pause holds: the run stops at its next progress point and
// puts out that point's screen, which reaches the page a moment later.
async function heldscreen(page, file) {
  await page.waitForTimeout(500);
  return canvaspng(page, file);
}

async function downloadlink(page, name, dir) {
  const [download] = await Promise.all([page.waitForEvent('download'), page.click(`a[download="${name}"]`)]);
  const file = path.join(dir, download.suggestedFilename());
  await download.saveAs(file);
  return file;
}

async function key(page, name, expect, what) {
  await page.keyboard.press(name);
  return waitstatus(page, expect, what, 10);
}

// 1. Cross-origin isolated, full speed: the files and the final screen.
async function fullspeed(context, url, references) {
  const page = await openpage(context, `${url}?pace=0`, trouble);
  if (!(await page.evaluate(() => self.crossOriginIsolated))) fail('the page served by serve-web is not cross-origin isolated');
  const mode = await page.locator('#mode').textContent();
  if (!/^Runs on \d+ threads? \(the page is cross-origin isolated\)/.test(mode)) fail(`the page says: ${mode}`);
  const ended = await waitstatus(page, (t) => t.includes('ended'), 'a run at full speed', 1800);
  if (ended !== 'frame 44 of 44, ended with status 0') fail(`the run ended: "${ended}"`);
  ok(`?pace=0 cross-origin isolated: ${mode.split(' (')[0].toLowerCase()}, ${ended}, the run took ${await runseconds(page)} s`);
  const dir = path.join(options.work, 'downloads');
  fs.rmSync(dir, {recursive: true, force: true});
  fs.mkdirSync(dir, {recursive: true});
  const sums = recordedsums();
  for (const name of Object.keys(sums).sort()) {
    const file = await downloadlink(page, name, dir);
    if (path.basename(file) !== name) fail(`the link for ${name} downloads ${path.basename(file)}`);
    if (sha256(file) !== sums[name]) fail(`${name} downloaded from the page differs from its recorded sum`);
  }
  ok('the three files downloaded equal the recorded sums');
  const png = await downloadlink(page, 'zoomqt-final-screen.png', dir);
  samepicture(png, references.final, 'the final screen\'s PNG downloaded');
  samepicture(await canvaspng(page, path.join(dir, 'canvas-final.png')), references.final, 'the canvas at the end');
  ok('the final screen\'s PNG and the canvas equal zoomqt-view --png pixel for pixel');
  // After a run at full speed Space replays from the first frame at the
  // default pace (30 s for 44), and pauses the replay.
  await key(page, 'Space', (t) => t === 'frame 1 of 44 at its end, replaying', 'Space after the run');
  await waitstatus(page, (t) => framein(t) >= 2 && t.endsWith('at its end, replaying'), 'the replay moving on', 10);
  const held = await key(page, 'Space', (t) => t.endsWith('replay paused'), 'Space in the replay');
  samepicture(await canvaspng(page, path.join(dir, 'replay.png')), references.frame(framein(held)),
              'the canvas of the paused replay');
  ok(`Space after the run replays the frame-end screens and pauses the replay: "${held}"`);
  await page.close();
}

// 2. Isolated and paced: pause, step, legend, screenshot.
async function paced(context, url, references) {
  const page = await openpage(context, `${url}?pace=${options.pace}`, trouble);
  const dir = path.join(options.work, 'paced');
  fs.rmSync(dir, {recursive: true, force: true});
  fs.mkdirSync(dir, {recursive: true});
  await waitstatus(page, (t) => framein(t) >= 4 && t.endsWith('drawing'), 'a paced run drawing frame 4', 600);
  const paused = await key(page, 'Space', (t) => t.endsWith('paused'), 'Space');
  const held = await heldscreen(page, path.join(dir, 'held-1.png'));
  await page.waitForTimeout(1500);
  if ((await statusof(page)) !== paused) fail(`paused, the status moved from "${paused}" to "${await statusof(page)}"`);
  samepicture(await canvaspng(page, path.join(dir, 'held-2.png')), held, 'the screen 1.5 s into a pause');
  ok(`Space pauses a paced run: "${paused}", the screen held for 1.5 s`);
  const steps = [
    ['Home', 1, (p) => p.keyboard.press('Home')],
    ['Right', 2, (p) => p.keyboard.press('ArrowRight')],
    ['the Next button', 3, (p) => p.click('#next')],
    ['2 then Enter', 2, async (p) => { await p.keyboard.press('2'); await p.keyboard.press('Enter'); }],
  ];
  for (const [what, n, act] of steps) {
    await act(page);
    await waitstatus(page, (t) => t.startsWith(`frame ${n} of 44 at its end, paused`), what, 10);
    samepicture(await canvaspng(page, path.join(dir, `step-${n}.png`)), references.frame(n), `the canvas after ${what}`);
  }
  ok('Home, Right, the Next button and 2 Enter show frames 1, 2, 3 and 2, each equal to zoomqt-view --frames');
  await page.keyboard.press('l');
  await page.waitForFunction(() => document.getElementById('labels').getAttribute('aria-pressed') === 'true');
  await page.waitForTimeout(200);
  samepicture(await canvaspng(page, path.join(dir, 'legend-2.png')), references.legend2, 'the canvas with L at frame 2');
  const [shot] = await Promise.all([page.waitForEvent('download'), page.keyboard.press('s')]);
  const shotfile = path.join(dir, shot.suggestedFilename());
  await shot.saveAs(shotfile);
  if (!/^zoomqt-screen-\d{3}\.png$/.test(path.basename(shotfile))) fail(`S saved ${path.basename(shotfile)}`);
  samepicture(shotfile, references.frame(2), `S at frame 2 with the labels shown (${path.basename(shotfile)})`);
  ok('L lays the legend as zoomqt-legend draws it; S saves frame 2 without it');
  const fullscreen = () => page.evaluate(() => {
    const f = document.fullscreenElement;
    return f === null ? 'none' : f.contains(document.getElementById('status')) ? 'with its status' : 'without its status';
  });
  await page.keyboard.press('f');
  await page.waitForFunction(() => document.fullscreenElement !== null);
  if ((await fullscreen()) !== 'with its status') fail(`F gave a full screen ${await fullscreen()}`);
  await key(page, '5', (t) => t.endsWith(', go to 5'), '5 in full screen');
  await key(page, 'Escape', (t) => !t.includes('go to'), 'Esc with a number typed');
  if ((await fullscreen()) === 'none') fail('Esc with a number typed left full screen');
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => document.fullscreenElement === null);
  if ((await page.locator('#full').getAttribute('aria-pressed')) !== 'false') fail('the full screen button stayed pressed');
  ok('F: full screen with the status in it; Esc drops a typed number first, then leaves full screen');
  const resumed = await key(page, 'Space', (t) => t.endsWith(', drawing'), 'Space again');
  await key(page, 'End', (t) => !t.includes('at its end'), 'End');
  await waitstatus(page, (t) => framein(t) > framein(paused) || t.includes('ended'), 'the run after it resumed', 600);
  ok(`Space again resumes: "${resumed}"; End shows the live screen, and the run goes on`);
  await page.close();
}

// 3. Without cross-origin isolation: one thread, said, and still paused and stepped.
async function onethread(context, url, references) {
  // A pace the run on one thread cannot keep (44 frames in 2 s): its pacer
  // never sleeps, so the pause reaches it only through the turns it gives
  // the worker's event loop.
  const page = await openpage(context, `${url}?pace=2&start=2`, trouble);
  if (await page.evaluate(() => self.crossOriginIsolated)) fail('served with --no-isolation, the page is cross-origin isolated');
  const mode = await page.locator('#mode').textContent();
  if (!mode.startsWith('Runs on one thread: this page is not cross-origin isolated')) fail(`the page says: ${mode}`);
  await waitstatus(page, (t) => t === 'frame 2 of 44 at its end, drawing', '?start=2 once frame 2 is finished', 600);
  await key(page, 'End', (t) => !t.includes('at its end'), 'End after ?start=2');
  await waitstatus(page, (t) => framein(t) >= 3 && t.endsWith('drawing'), 'a one-thread run drawing frame 3', 600);
  await key(page, 'Space', (t) => t.endsWith('paused'), 'Space on one thread');
  // The page says "paused" at the key; the run, on the worker's one thread,
  // takes the request at its next turn (at most 16 ms of drawing later,
  // which can cross a frame's end), and from there holds.
  await page.waitForTimeout(300);
  const paused = await statusof(page);
  if (!paused.endsWith('paused')) fail(`Space on one thread, then "${paused}"`);
  const dir = path.join(options.work, 'onethread');
  fs.rmSync(dir, {recursive: true, force: true});
  fs.mkdirSync(dir, {recursive: true});
  const held = await heldscreen(page, path.join(dir, 'held-1.png'));
  await page.waitForTimeout(1500);
  if ((await statusof(page)) !== paused) fail(`paused on one thread, the status moved to "${await statusof(page)}"`);
  samepicture(await canvaspng(page, path.join(dir, 'held-2.png')), held, 'the one-thread screen 1.5 s into a pause');
  await key(page, 'ArrowLeft', (t) => t.startsWith(`frame ${framein(paused) - 1} of 44 at its end`), 'Left on one thread');
  await key(page, 'ArrowLeft', (t) => t.startsWith(`frame ${framein(paused) - 2} of 44 at its end`), 'Left again');
  await key(page, 'ArrowRight', (t) => t.startsWith(`frame ${framein(paused) - 1} of 44 at its end`), 'Right');
  samepicture(await canvaspng(page, path.join(dir, 'step.png')), references.frame(framein(paused) - 1),
              'the one-thread canvas after Left, Left, Right');
  ok(`without cross-origin isolation: one thread, said; ?start=2 kept; "${paused}" holds; Left and Right step`);
  await page.close();
}

async function main() {
  fs.mkdirSync(options.work, {recursive: true});
  const references = nativereferences();
  const isolated = await serve(options.serve, options.page, []);
  const plain = await serve(options.serve, options.page, ['--no-isolation']);
  const b = await browser();
  try {
    await fullspeed(b.context, isolated.url, references);
    await paced(b.context, isolated.url, references);
    await onethread(b.context, plain.url, references);
    if (trouble.length > 0) fail(trouble.join('; '));
  } finally {
    await b.close();
    isolated.stop();
    plain.stop();
  }
  console.log(`pagecheck: all checks passed in ${seconds()} s`);
}

main().catch((e) => {
  console.log(`FAIL: ${e instanceof checkfailed ? e.message : e.stack}`);
  process.exit(1);
});
