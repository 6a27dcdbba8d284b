// The browser test of the web page: Debian's Chromium (headless, WebGL 2 on SwiftShader) with a
// phone's viewport (360x640 CSS pixels, devicePixelRatio 2, touch), on the site scripts/web-build
// made. One persistent profile carries the saved progress from check to check, as a phone would.
//
//   node run.mjs [--site DIR] [--program PATH] [--out DIR] [--keep]
//   node run.mjs --frame-times [LEVELS]
//
// --site is build/web/site, --program the native program (build/release/app/stablehand) that
// draws the reference pictures headless; --out keeps the screenshots (default: a temporary folder,
// removed unless --keep or a failure). Prints one line per check and its time; exit status 0
// when every check passed. --frame-times checks nothing: the built-in player plays LEVELS levels
// (default 3: a hoof, a shoe, a horse) drawing every frame, and the page's frame times of each
// level are printed (a measurement, for comparing with the native program's --stats).
import { execFileSync } from 'node:child_process';
import { createServer } from 'node:http';
import { mkdtempSync, readFileSync, rmSync, writeFileSync, existsSync, mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { extname, join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { inflateSync } from 'node:zlib';
import { chromium } from 'playwright-core';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '../..');
const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};
const site = resolve(option('--site', join(root, 'build/web/site')));
const program = resolve(option('--program', join(root, 'build/release/app/stablehand')));
const work = mkdtempSync(join(tmpdir(), 'stablehand-web-'));
const out = resolve(option('--out', join(work, 'shots')));
mkdirSync(out, { recursive: true });
const keep = args.includes('--keep');

// --- a static server for the site -------------------------------------------------------------

const types = {
  '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.data': 'application/octet-stream',
  '.png': 'image/png', '.webmanifest': 'application/manifest+json',
};
function serve(dir) {
  const server = createServer((req, res) => {
    const path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const file = join(dir, path.endsWith('/') ? path + 'index.html' : path);
    if (!file.startsWith(dir) || !existsSync(file)) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, { 'Content-Type': types[extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-cache' });
    res.end(readFileSync(file));
  });
  return new Promise((ok) => server.listen(0, '127.0.0.1', () => ok(server)));
}

// --- pictures -----------------------------------------------------------------------------------

// Decodes an 8-bit, non-interlaced RGB or RGBA PNG into {width, height, rgba}.
function decodePng(bytes) {
  let at = 8, width = 0, height = 0, type = 0;
  const idat = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at), kind = bytes.toString('ascii', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (kind === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      type = body[9];
      if (body[8] !== 8 || body[12] !== 0 || (type !== 2 && type !== 6)) throw new Error('unsupported PNG');
    } else if (kind === 'IDAT') idat.push(body);
    at += 12 + length;
  }
  const channels = type === 6 ? 4 : 3, stride = width * channels;
  const raw = inflateSync(Buffer.concat(idat));
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const src = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const row = rows.subarray(y * stride, (y + 1) * stride), up = y ? rows.subarray((y - 1) * stride, y * stride) : null;
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? row[x - channels] : 0, b = up ? up[x] : 0, c = up && x >= channels ? up[x - channels] : 0;
      let p = src[x];
      if (filter === 1) p += a;
      else if (filter === 2) p += b;
      else if (filter === 3) p += (a + b) >> 1;
      else if (filter === 4) {
        const pa = Math.abs(b - c), pb = Math.abs(a - c), pc = Math.abs(a + b - 2 * c);
        p += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      row[x] = p & 255;
    }
  }
  const rgba = Buffer.alloc(width * height * 4);
  for (let i = 0; i < width * height; ++i) {
    for (let k = 0; k < 3; ++k) rgba[i * 4 + k] = rows[i * channels + k];
    rgba[i * 4 + 3] = channels === 4 ? rows[i * channels + 3] : 255;
  }
  return { width, height, rgba };
}

// Mean absolute difference per colour channel (0..255), and the share of pixels off by more than
// 64 in some channel.
function compare(a, b) {
  if (a.width !== b.width || a.height !== b.height) return { mean: 255, far: 1, size: `${a.width}x${a.height} vs ${b.width}x${b.height}` };
  let sum = 0, far = 0;
  for (let i = 0; i < a.width * a.height; ++i) {
    let worst = 0;
    for (let k = 0; k < 3; ++k) {
      const d = Math.abs(a.rgba[i * 4 + k] - b.rgba[i * 4 + k]);
      sum += d;
      worst = Math.max(worst, d);
    }
    if (worst > 64) ++far;
  }
  const n = a.width * a.height;
  return { mean: sum / (3 * n), far: far / n };
}

// The same picture's share of pixels that are one flat colour (a blank canvas reads near 1).
function flatness(p) {
  const counts = new Map();
  for (let i = 0; i < p.width * p.height; ++i) {
    const key = (p.rgba[i * 4] >> 3) * 1024 + (p.rgba[i * 4 + 1] >> 3) * 32 + (p.rgba[i * 4 + 2] >> 3);
    counts.set(key, (counts.get(key) || 0) + 1);
  }
  return Math.max(...counts.values()) / (p.width * p.height);
}

function nativeShot(name, size, dataDir, prefs) {
  mkdirSync(dataDir, { recursive: true });
  if (prefs) writeFileSync(join(dataDir, 'prefs.json'), JSON.stringify(prefs));
  const file = join(out, name);
  execFileSync(program, ['--headless', '--quiet', '--content', join(root, 'content'), '--data-dir', dataDir,
    '--size', size, '--frames', '150', '--screenshot', file]);
  return decodePng(readFileSync(file));
}

// --- the browser --------------------------------------------------------------------------------

const profile = join(work, 'profile');
const flags = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--enable-webgl', '--ignore-gpu-blocklist',
  '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-quic'];
const phone = { width: 360, height: 640 };
const consoleErrors = [];
const lines = [];

async function launch() {
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.STABLEHAND_CHROMIUM || '/usr/bin/chromium', headless: true, args: flags,
    viewport: phone, deviceScaleFactor: 2, hasTouch: true, isMobile: true,
  });
  const page = context.pages()[0] || (await context.newPage());
  watch(page);
  return { context, page };
}

function watch(page) {
  page.on('console', (m) => {
    lines.push(m.text());
    if (m.type() === 'error') consoleErrors.push(m.text());
  });
  page.on('pageerror', (e) => consoleErrors.push(String(e)));
}

const call = (page, fn, ...a) =>
  page.evaluate(([fn, a]) => Module.ccall(fn, fn === 'stablehand_state' ? 'number' : 'string',
    a.map(() => 'string'), a), [fn, a]);
// Straight to the export, not through ccall: while the autoplay build's main is paused between
// frames, ccall takes any call for one that paused and answers only when main is done.
const state = (page) => page.evaluate(() => Module._stablehand_state());
const text = (page, path) => call(page, 'stablehand_text', path);
const soundHeld = (page) => page.evaluate(() => Module._stablehand_sound_paused());

async function waitFor(what, test, seconds) {
  const until = Date.now() + seconds * 1000;
  for (;;) {
    try {
      if (await test()) return;
    } catch (e) {
      // the page is still loading: Module is not there yet
    }
    if (Date.now() > until) throw new Error(`${what}: not within ${seconds} s`);
    await new Promise((ok) => setTimeout(ok, 100));
  }
}

const waitForLine = (text, seconds) => waitFor(`the console line "${text}"`, () => lines.some((l) => l.includes(text)), seconds);

// Loads `url` and waits for the game's first screen (any state with `anyState`: the built-in
// player leaves the start screen at once).
async function open(page, url, anyState = false) {
  lines.length = 0;
  await page.goto(url);
  await waitFor('the start screen', async () => (anyState ? (await state(page)) > 0 : (await state(page)) === 1), 60);
}

async function shot(page, name) {
  const file = join(out, name);
  await page.screenshot({ path: file });
  return decodePng(readFileSync(file));
}

// Frames of the page: the game's own screen settles (panels move in for about a second).
const settle = (page, ms = 2500) => page.waitForTimeout(ms);

function expectClose(what, web, native, limit) {
  const d = compare(web, native);
  const said = `mean difference ${d.mean.toFixed(2)}, far pixels ${(100 * d.far).toFixed(2)} %${d.size ? ' ' + d.size : ''}`;
  if (d.mean > limit.mean || d.far > limit.far) throw new Error(`${what}: ${said}`);
  return said;
}

// --- the checks ---------------------------------------------------------------------------------

const tolerance = { mean: 6, far: 0.03 };
const results = [];
async function check(name, body) {
  const start = Date.now();
  try {
    const note = await body();
    results.push({ name, ok: true });
    console.log(`ok    ${name} (${((Date.now() - start) / 1000).toFixed(1)} s)${note ? ': ' + note : ''}`);
  } catch (e) {
    results.push({ name, ok: false });
    console.log(`FAIL  ${name} (${((Date.now() - start) / 1000).toFixed(1)} s): ${e.message}`);
  }
}

const server = await serve(site);
const base = `http://127.0.0.1:${server.address().port}/`;
const began = Date.now();
let { context, page } = await launch();

if (args.includes('--frame-times')) {
  const levels = Number(args[args.indexOf('--frame-times') + 1]) || 3;
  await open(page, `${base}?autoplay=${levels}&seed=1&speed=1&stats=1`, true);
  await waitForLine(`autoplay: ${levels} levels done`, 3600);
  for (const line of lines) if (line.startsWith('autoplay stats:')) console.log(line);
  await context.close();
  server.close();
  rmSync(work, { recursive: true, force: true });
  process.exit(0);
}

await check('the start screen matches the native one', async () => {
  const native = nativeShot('native-start.png', '720x1280', join(work, 'native-start'));
  await open(page, base);
  await settle(page);
  const web = await shot(page, 'web-start.png');
  if ((await text(page, 'PanelStart/LevelText')) !== 'LEVEL 1') throw new Error('the start screen does not show LEVEL 1');
  return expectClose('the start screen', web, native, tolerance);
});

await check('a touch on START starts level 1', async () => {
  const [x, y] = (await call(page, 'stablehand_ui_center', 'PanelStart/StartButton')).split(' ').map(Number);
  await page.touchscreen.tap(x, y);
  await waitFor('the play state', async () => (await state(page)) === 2, 10);
  await waitForLine('GA Level Start 1', 5);
  await settle(page, 1500);
  await shot(page, 'web-play.png');
});

await check('the built-in player wins a level, and a page closed right after keeps it', async () => {
  await open(page, `${base}?autoplay=1&seed=1&speed=8`, true);
  await waitForLine('autoplay: 1 level done', 240);
  const saved = await page.evaluate(() => JSON.parse(localStorage.getItem('stablehand/prefs.json') || '{}'));
  if (saved.CurrentLevelCount !== 1) throw new Error(`the saved copy reads ${JSON.stringify(saved)}`);
  await context.close();  // at once: no time for anything asynchronous to finish
  ({ context, page } = await launch());
});

await check('after a browser restart the start screen shows LEVEL 2', async () => {
  await open(page, base);
  const shown = await text(page, 'PanelStart/LevelText');
  if (shown !== 'LEVEL 2') throw new Error(`it shows "${shown}"`);
  await settle(page);
  const native = nativeShot('native-level2.png', '720x1280', join(work, 'native-level2'),
    { CurrentLevelCount: 1, LastLevelIndex: 1 });
  return expectClose('the level 2 start screen', await shot(page, 'web-level2.png'), native, tolerance);
});

await check('after a reload the start screen shows LEVEL 2', async () => {
  lines.length = 0;
  await page.reload();
  await waitFor('the start screen', async () => (await state(page)) === 1, 60);
  const shown = await text(page, 'PanelStart/LevelText');
  if (shown !== 'LEVEL 2') throw new Error(`it shows "${shown}"`);
});

await check('the game comes back after the WebGL context is lost', async () => {
  await settle(page, 1000);
  const before = await shot(page, 'web-before-loss.png');
  await page.evaluate(() => {
    window.lostContext = document.getElementById('canvas').getContext('webgl2').getExtension('WEBGL_lose_context');
    window.lostContext.loseContext();
  });
  await waitForLine('the WebGL context was lost', 5);
  await page.waitForTimeout(500);
  if (flatness(await shot(page, 'web-lost.png')) < 0.9) throw new Error('the canvas still shows the game while its context is lost');
  await page.evaluate(() => window.lostContext.restoreContext());
  await waitForLine('the WebGL context is back', 5);
  await settle(page, 1500);
  const after = await shot(page, 'web-after-restore.png');
  if (flatness(after) > 0.9) throw new Error('the canvas stays blank');
  return expectClose('the screen after the restore', after, before, tolerance);
});

// A phone hides the page when the player switches apps; what the game was playing must hold.
await check('a hidden page holds the sound, and it goes on when the page is back', async () => {
  const setHidden = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { value: h, configurable: true });
    Object.defineProperty(document, 'visibilityState', { value: h ? 'hidden' : 'visible', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  if ((await soundHeld(page)) !== 0) throw new Error('the sound is held on a shown page');
  await setHidden(true);
  if ((await soundHeld(page)) !== 1) throw new Error('the sound goes on while the page is hidden');
  await setHidden(false);
  if ((await soundHeld(page)) !== 0) throw new Error('the sound stays held after the page is back');
  await settle(page, 500);
  if ((await state(page)) !== 1) throw new Error(`the game is in state ${await state(page)}, not on the start screen`);
});

// The interface is laid out again for the new shape; the 3D view keeps the field of view the
// level's camera chose at its start (the game sets it once), so only the interface is compared.
await check('turned sideways, the screen is laid out again', async () => {
  const before = (await call(page, 'stablehand_ui_center', 'PanelStart/StartButton')).split(' ').map(Number);
  await page.setViewportSize({ width: phone.height, height: phone.width });
  await settle(page, 1500);
  const size = await page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
  if (size[0] !== 1280 || size[1] !== 720) throw new Error(`the canvas is ${size[0]}x${size[1]}, not 1280x720`);
  const [x, y] = (await call(page, 'stablehand_ui_center', 'PanelStart/StartButton')).split(' ').map(Number);
  if (Math.abs(x - phone.height / 2) > 2 || !(y > phone.width / 2 && y < phone.width)) throw new Error(`START is at (${x}, ${y})`);
  const web = await shot(page, 'web-landscape.png');
  if (flatness(web) > 0.9) throw new Error('the canvas is blank');
  await page.setViewportSize(phone);
  await settle(page, 1000);
  const back = (await call(page, 'stablehand_ui_center', 'PanelStart/StartButton')).split(' ').map(Number);
  if (Math.abs(back[0] - before[0]) > 1 || Math.abs(back[1] - before[1]) > 1) throw new Error(`START moved from ${before} to ${back} upright`);
  return `START at (${x}, ${y}) of 640x360`;
});

await check('the service worker serves the page offline', async () => {
  await page.evaluate(() => navigator.serviceWorker.ready);
  await context.setOffline(true);
  await open(page, base);
  const shown = await text(page, 'PanelStart/LevelText');
  await context.setOffline(false);
  if (shown !== 'LEVEL 2') throw new Error(`offline it shows "${shown}"`);
});

await check('no console errors', async () => {
  if (consoleErrors.length) throw new Error(consoleErrors.slice(0, 5).join(' | '));
});

await context.close();
server.close();
const failed = results.filter((r) => !r.ok).length;
console.log(`web test: ${results.length - failed} of ${results.length} checks passed in ${((Date.now() - began) / 1000).toFixed(1)} s` +
  (failed || keep ? `; pictures in ${out}` : ''));
if (!failed && !keep) rmSync(work, { recursive: true, force: true });
process.exit(failed ? 1 : 0);
