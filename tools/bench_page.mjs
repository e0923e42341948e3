// Load time and memory of the web page in headless Chromium, served over HTTP, for one or more
// builds of it side by side in the same run:
//
//   node tools/bench_page.mjs [--loads 7] NAME=HTML [NAME=HTML ...]
//
// e.g. node tools/bench_page.mjs before=/tmp/old.html after=build-web/matrix-plane.html
//
// For each load, in turns (a one-line page, then each build's page, host page of 2 and of 6 frames):
//   - the one-line page: its first contentful paint;
//   - the page alone: navigation to the prompt on the canvas (the program's first wait for a key,
//     just after it is drawn), and to the animation frame after that, which paints it;
//   - host pages with 2 and 6 iframes of the page: the host's navigation to the moment the last of
//     them has its prompt on the canvas.
// Then, once per build, the memory of one display at its first prompt, in a fresh browser
// context: the JavaScript heap (the renderer's, after a collection, less that of the one-line page
// measured the same way) and the WebAssembly memories' size.
// Prints medians (min-max) as a Markdown table. Puppeteer-core comes from tests/web/node_modules
// (npm ci there). Every wait is bounded; the browser is killed by its PID at the end.
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';

import {closePuppeteer, launchPuppeteer} from '../tests/web/engines.mjs';

const args = process.argv.slice(2);
let loads = 7;
const builds = [];
for (let i = 0; i < args.length; ++i) {
  if (args[i] === '--loads') {
    loads = Number(args[++i]);
  } else if (/^[\w-]+=/.test(args[i])) {
    const at = args[i].indexOf('=');
    builds.push({name: args[i].slice(0, at), file: path.resolve(args[i].slice(at + 1))});
  } else {
    console.error('usage: node tools/bench_page.mjs [--loads N] NAME=HTML [NAME=HTML ...]');
    process.exit(2);
  }
}
if (!builds.length || !(loads > 0)) {
  console.error('usage: node tools/bench_page.mjs [--loads N] NAME=HTML [NAME=HTML ...]');
  process.exit(2);
}
for (const b of builds) b.bytes = fs.readFileSync(b.file);

const OneLine = '<!doctype html><html lang="en"><meta charset="utf-8"><title>One line</title>' +
                '<p>One line of text.</p></html>';
// Frames side by side, all in view: nothing is throttled for being off the screen.
const host = (name, frames) =>
    '<!doctype html><html lang="en"><meta charset="utf-8"><title>Host</title>' +
    '<style>body{margin:0;display:grid;grid-template-columns:repeat(3,660px);gap:4px}' +
    'iframe{width:660px;height:560px;border:0}</style>' +
    Array.from({length: frames}, (_, i) =>
                   `<iframe src="/${name}/matrix-plane.html" title="Display ${i + 1}"></iframe>`)
        .join('') +
    '</html>';

const server = http.createServer((request, response) => {
  const headers = {'Content-Type': 'text/html; charset=utf-8', 'Cache-Control': 'no-store'};
  const [, name, file] = request.url.match(/^\/([\w-]+)\/([\w.-]+)$/) ?? [];
  const build = builds.find(b => b.name === name);
  const hostFrames = /^host-(\d)\.html$/.exec(file ?? '');
  if (request.url === '/line.html' || request.url === '/line/matrix-plane.html') {
    response.writeHead(200, headers).end(OneLine);
  } else if (build && file === 'matrix-plane.html') {
    response.writeHead(200, headers).end(build.bytes);
  } else if ((build || name === 'line') && hostFrames) {
    response.writeHead(200, headers).end(host(name, Number(hostFrames[1])));
  } else {
    response.writeHead(404).end();
  }
});

// In every frame from its start: the time (on the shared clock) when the program first waits for a
// key, which is when the prompt is on the canvas, and of the animation frame after it. A frame's
// first document (about:blank) gives its window to the page it loads, and scripts put in by the
// browser's debugging protocol do not run again then: so besides watching the document, this
// hooks the canvas's drawing calls, which live on in the window, and looks once each has run.
// (Headless Chromium runs no animation frames in some frames of a host page whose canvases have not
// changed since, though their prompts are on the screen: the frames' figures take the first time.)
const Watcher = `(() => {
  const seen = () => {
    if (window.promptShown !== undefined || !document.body || document.body.dataset.wait !== 'key')
      return;
    window.promptShown = performance.timeOrigin + performance.now();
    requestAnimationFrame(() => { window.promptPainted = performance.timeOrigin + performance.now(); });
  };
  new MutationObserver(seen).observe(document, {attributes: true, subtree: true, childList: true});
  for (const name of ['putImageData', 'drawImage']) {
    const draw = CanvasRenderingContext2D.prototype[name];
    CanvasRenderingContext2D.prototype[name] = function(...args) {
      queueMicrotask(seen);
      return draw.apply(this, args);
    };
  }
  // The memories of the instances made here, for the memory figures.
  window.wasmMemories = [];
  const keep = instance => {
    for (const value of Object.values(instance.exports))
      if (value instanceof WebAssembly.Memory) window.wasmMemories.push(value);
  };
  const instantiate = WebAssembly.instantiate;
  WebAssembly.instantiate = function(...args) {
    return instantiate.apply(this, args).then(result => {
      keep(result.instance ?? result);
      return result;
    });
  };
  const Instance = WebAssembly.Instance;
  WebAssembly.Instance = function(...args) {
    const instance = new Instance(...args);
    keep(instance);
    return instance;
  };
  WebAssembly.Instance.prototype = Instance.prototype;
})();`;

let browser = null;
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'matrix-plane-bench-'));

async function launch() {
  browser = await launchPuppeteer('chromium', work, '2000,1200');
  if (!browser) throw new Error('no Chromium at /usr/bin/chromium');
}

async function closeBrowser() {
  if (!browser) return;
  await closePuppeteer(browser);
  browser = null;
}

async function until(page, condition, what) {
  const deadline = Date.now() + 20000;
  for (;;) {
    const value = await condition();
    if (value !== undefined && value !== null) return value;
    if (Date.now() > deadline) throw new Error(`no ${what} within 20 s on ${page.url()}`);
    await new Promise(resolve => setTimeout(resolve, 5));
  }
}

async function open(context, address) {
  const page = await context.newPage();
  await page.setViewport({width: 2000, height: 1200});
  page.on('pageerror', error => console.error(`page error on ${address}: ${error.message}`));
  await page.evaluateOnNewDocument(Watcher);
  await page.goto(base + address, {timeout: 30000});
  return page;
}

// Milliseconds from the top page's navigation to the last frame's prompt on the canvas (or, with
// painted, to the animation frame after it).
async function promptsShown(address, frames, painted = false) {
  const page = await open(browser, address);
  try {
    return await until(page, async () => {
      const times = [];
      for (const frame of page.frames()) {
        if (!frame.url().endsWith('/matrix-plane.html')) continue;
        times.push(await frame.evaluate(
            painted => (painted ? window.promptPainted : window.promptShown) ?? null, painted));
      }
      if (times.length < frames || times.some(t => !t)) return null;
      const start = await page.evaluate(() => performance.timeOrigin);
      return Math.max(...times) - start;
    }, 'prompt');
  } finally {
    await page.close();
  }
}

// Milliseconds from the top page's navigation to the last first contentful paint of the frames
// that show the one-line page (or of the page itself).
async function firstPaint(address, frames = 0) {
  const page = await open(browser, address);
  try {
    return await until(page, async () => {
      const times = [];
      for (const frame of page.frames()) {
        if (frames && frame === page.mainFrame()) continue;
        times.push(await frame.evaluate(() => {
          const entry = performance.getEntriesByName('first-contentful-paint')[0];
          return entry ? performance.timeOrigin + entry.startTime : null;
        }));
      }
      if (times.length < Math.max(frames, 1) || times.some(t => !t)) return null;
      return Math.max(...times) - (await page.evaluate(() => performance.timeOrigin));
    }, 'first contentful paint');
  } finally {
    await page.close();
  }
}

// The renderer's JavaScript heap after a collection, and the WebAssembly memories' bytes.
async function memory(address, waitForPrompt) {
  const context = await browser.createBrowserContext();
  try {
    const page = await open(context, address);
    if (waitForPrompt) await until(page, () => page.evaluate(() => window.promptShown ?? null),
                                   'prompt');
    await new Promise(resolve => setTimeout(resolve, 500));
    const session = await page.createCDPSession();
    await session.send('HeapProfiler.collectGarbage');
    const heap = await session.send('Runtime.getHeapUsage');
    const wasm = await page.evaluate(
        () => window.wasmMemories.reduce((sum, m) => sum + m.buffer.byteLength, 0));
    return {heap: heap.usedSize, wasm};
  } finally {
    await context.close();
  }
}

const median = list => [...list].sort((a, b) => a - b)[list.length >> 1];
const spread = list => `${median(list).toFixed(1)} (${Math.min(...list).toFixed(1)}–` +
                       `${Math.max(...list).toFixed(1)})`;
const MiB = bytes => (bytes / 1048576).toFixed(2);

let base = '';
let status = 0;
const limit = setTimeout(() => {
  console.error('bench_page: did not finish in 30 minutes');
  closeBrowser().finally(() => process.exit(1));
}, 30 * 60000);
try {
  await new Promise(resolve => server.listen(0, '127.0.0.1', resolve));
  base = `http://127.0.0.1:${server.address().port}`;
  await launch();
  const line = [], lineTwo = [], lineSix = [];
  for (const b of builds) b.one = [], b.painted = [], b.two = [], b.six = [];
  for (let i = 0; i < loads; ++i) {
    line.push(await firstPaint('/line.html'));
    lineTwo.push(await firstPaint('/line/host-2.html', 2));
    lineSix.push(await firstPaint('/line/host-6.html', 6));
    for (const b of builds) b.one.push(await promptsShown(`/${b.name}/matrix-plane.html`, 1));
    for (const b of builds)
      b.painted.push(await promptsShown(`/${b.name}/matrix-plane.html`, 1, true));
    for (const b of builds) b.two.push(await promptsShown(`/${b.name}/host-2.html`, 2));
    for (const b of builds) b.six.push(await promptsShown(`/${b.name}/host-6.html`, 6));
  }
  const lineMemory = await memory('/line.html', false);
  for (const b of builds) b.memory = await memory(`/${b.name}/matrix-plane.html`, true);

  console.log(`Chromium ${await browser.version()}, headless, over HTTP; medians of ${loads} ` +
              `alternating loads (min–max), ms from navigation.\n`);
  console.log('| what | ' + builds.map(b => b.name).join(' | ') + ' |');
  console.log('|---|' + builds.map(() => '---|').join(''));
  const row = (what, cell) => console.log(`| ${what} | ${builds.map(cell).join(' | ')} |`);
  row('page size (bytes)', b => b.bytes.length.toLocaleString('en'));
  row('one-line page: first contentful paint', () => spread(line));
  row('the page: first prompt on the canvas', b => spread(b.one));
  row('the page: the animation frame after it', b => spread(b.painted));
  row('the painted prompt after the one-line page\'s paint (medians)',
      b => `${(median(b.painted) - median(line)).toFixed(1)}`);
  row('host page, 2 iframes of the one-line page: their last first paint', () => spread(lineTwo));
  row('host page, 2 iframes: all prompts on their canvases', b => spread(b.two));
  row('host page, 6 iframes of the one-line page: their last first paint', () => spread(lineSix));
  row('host page, 6 iframes: all prompts on their canvases', b => spread(b.six));
  row('one display: JS heap over the one-line page\'s (MiB)',
      b => MiB(b.memory.heap - lineMemory.heap));
  row('one display: WebAssembly memory (MiB)', b => MiB(b.memory.wasm));
} catch (error) {
  console.error('bench_page: ' + (error.stack || error));
  status = 1;
} finally {
  clearTimeout(limit);
  await closeBrowser();
  server.close();
  fs.rmSync(work, {recursive: true, force: true});
}
process.exit(status);
