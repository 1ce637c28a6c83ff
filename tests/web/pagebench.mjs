// The page's run at full speed against the native program's, side by side
// on one machine: zoomqt on one thread and on all, the page cross-origin
// isolated (threads) and, with --onethread, the page without isolation
// (one thread), in turns, runs times over; medians and each time.
//
//   node pagebench.mjs --page DIR --bin DIR --serve SCRIPT --work DIR [--runs N] [--onethread]
//
// The page's time is the run's own, as the page says it (from the run's
// start in its worker to its files), and the page's whole time from the
// address opened to the files offered, module loading included.
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import {browser, checkfailed, fail, openpage, runseconds, serve, waitstatus} from './pagebrowser.mjs';

function readoptions(args) {
  const o = {runs: 3, onethread: false};
  for (let i = 0; i < args.length; i++) {
    const name = args[i].replace(/^--/, '');
    if (name === 'onethread') {
      o.onethread = true;
    } else if (['page', 'bin', 'serve', 'work', 'runs'].includes(name) && i + 1 < args.length) {
      o[name] = args[++i];
    } else {
      console.error(`pagebench: unknown or incomplete option ${args[i]}`);
      process.exit(2);
    }
  }
  for (const needed of ['page', 'bin', 'serve', 'work']) {
    if (!o[needed]) {
      console.error(`pagebench: --${needed} is needed`);
      process.exit(2);
    }
  }
  // The native runs start in directories of their own: paths from here on
  // are absolute.
  for (const name of ['page', 'bin', 'serve', 'work']) o[name] = path.resolve(o[name]);
  o.runs = Number(o.runs);
  return o;
}

const options = readoptions(process.argv.slice(2));
const trouble = [];

function native(threads) {
  const dir = path.join(options.work, `native-${threads}`);
  fs.rmSync(dir, {recursive: true, force: true});
  fs.mkdirSync(dir, {recursive: true});
  const env = {...process.env};
  if (threads === 1) env.OMP_NUM_THREADS = '1';
  else delete env.OMP_NUM_THREADS;
  const start = process.hrtime.bigint();
  execFileSync(path.join(options.bin, 'zoomqt'), [], {cwd: dir, env, stdio: 'inherit'});
  return Number(process.hrtime.bigint() - start) / 1e9;
}

async function pagerun(context, url) {
  const start = process.hrtime.bigint();
  const page = await openpage(context, `${url}?pace=0`, trouble);
  const ended = await waitstatus(page, (t) => t.includes('ended'), 'a run at full speed', 3600);
  const whole = Number(process.hrtime.bigint() - start) / 1e9;
  if (ended !== 'frame 44 of 44, ended with status 0') fail(`the run ended: "${ended}"`);
  const own = await runseconds(page);
  await page.close();
  return {own, whole};
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

async function main() {
  fs.mkdirSync(options.work, {recursive: true});
  const isolated = await serve(options.serve, options.page, []);
  const plain = await serve(options.serve, options.page, ['--no-isolation']);
  const b = await browser();
  const times = {one: [], all: [], page: [], pagewhole: [], onepage: [], onepagewhole: []};
  try {
    for (let r = 1; r <= options.runs; r++) {
      times.one.push(native(1));
      times.all.push(native(0));
      const p = await pagerun(b.context, isolated.url);
      times.page.push(p.own);
      times.pagewhole.push(p.whole);
      if (options.onethread) {
        const q = await pagerun(b.context, plain.url);
        times.onepage.push(q.own);
        times.onepagewhole.push(q.whole);
      }
      console.log(`round ${r}: native 1 thread ${times.one.at(-1).toFixed(2)} s, all ${times.all.at(-1).toFixed(2)} s; ` +
                  `page ${p.own.toFixed(1)} s (${p.whole.toFixed(1)} s from the address)` +
                  (options.onethread ? `; page on one thread ${times.onepage.at(-1).toFixed(1)} s` : ''));
    }
    if (trouble.length > 0) fail(trouble.join('; '));
  } finally {
    await b.close();
    isolated.stop();
    plain.stop();
  }
  const m = Object.fromEntries(Object.entries(times).filter(([, v]) => v.length).map(([k, v]) => [k, median(v)]));
  console.log(`medians of ${options.runs} (${os.availableParallelism()} processors):`);
  console.log(`  native, 1 thread:      ${m.one.toFixed(2)} s`);
  console.log(`  native, all threads:   ${m.all.toFixed(2)} s`);
  console.log(`  page, threads:         ${m.page.toFixed(1)} s (${m.pagewhole.toFixed(1)} s from the address): ` +
              `${(m.page / m.one).toFixed(1)} x native on 1 thread, ${(m.page / m.all).toFixed(1)} x native on all`);
  if (options.onethread) {
    console.log(`  page, one thread:      ${m.onepage.toFixed(1)} s (${m.onepagewhole.toFixed(1)} s from the address): ` +
                `${(m.onepage / m.one).toFixed(1)} x native on 1 thread`);
  }
}

main().catch((e) => {
  console.log(`FAIL: ${e instanceof checkfailed ? e.message : e.stack}`);
  process.exit(1);
});
