// What the page's check and its timing share: the page's folder served by
// scripts/serve-web, Debian's chromium started headless by playwright-core
// with a fresh profile, pages that may fetch nothing from elsewhere, and
// waits on the page's status line.
import {chromium} from 'playwright-core';
import {execFileSync, spawn} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';

export class checkfailed extends Error {}

export function fail(text) {
  throw new checkfailed(text);
}

// scripts/serve-web on a free port; answers its address and how to stop it.
export function serve(script, dir, extra) {
  const child = spawn('python3', [script, '--port', '0', '--quiet', ...extra, dir], {stdio: ['ignore', 'pipe', 'inherit']});
  return new Promise((resolve, reject) => {
    const lines = readline.createInterface({input: child.stdout});
    lines.once('line', (line) => {
      const m = /^(http:\/\/127\.0\.0\.1:\d+\/) /.exec(line);
      if (m) resolve({url: m[1], stop: () => child.kill('SIGTERM')});
      else reject(new checkfailed(`serve-web said: ${line}`));
    });
    child.once('exit', (code) => reject(new checkfailed(`serve-web ended with status ${code}`)));
  });
}

function chromiumpath() {
  try {
    return execFileSync('sh', ['-c', 'command -v chromium'], {encoding: 'utf8'}).trim();
  } catch {
    return fail('no chromium on PATH (Debian\'s chromium: scripts/setup-machine test installs it)');
  }
}

// Chromium as the page's check starts it: headless, no GPU, nothing of its
// own on the network, a fresh profile removed at close; room for the
// screen at its own size.
export async function browser() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'zoomqt-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumpath(),
    headless: true,
    acceptDownloads: true,
    viewport: {width: 1280, height: 1200},
    args: ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
  });
  return {
    context,
    close: async () => {
      await context.close();
      fs.rmSync(profile, {recursive: true, force: true});
    },
  };
}

// A page at url; trouble collects every error of the page's own and every
// address it fetches outside its folder, which the caller fails on.
export async function openpage(context, url, trouble) {
  const page = await context.newPage();
  const origin = new URL(url).origin;
  page.on('pageerror', (e) => trouble.push(`the page's script failed: ${e.message}`));
  page.on('request', (r) => {
    const address = r.url();
    if (!address.startsWith(origin) && !address.startsWith('blob:') && !address.startsWith('data:')) {
      trouble.push(`the page fetched ${address}`);
    }
  });
  await page.goto(url);
  return page;
}

export const statusof = (page) => page.locator('#status').textContent();

// Waits until the status line passes test, for at most seconds.
export async function waitstatus(page, test, what, seconds) {
  const until = Date.now() + seconds * 1000;
  let text = '';
  while (Date.now() < until) {
    text = await statusof(page);
    if (test(text)) return text;
    await page.waitForTimeout(100);
  }
  return fail(`${what}: the status still says "${text}" after ${seconds} s`);
}

// The run's own time, as the page says it once the run has ended.
export async function runseconds(page) {
  const m = /The run took ([\d.]+) s/.exec(await page.locator('#mode').textContent());
  return m ? Number(m[1]) : fail('the page does not say how long the run took');
}
