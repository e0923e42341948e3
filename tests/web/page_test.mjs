// The web page in a real browser: Debian's Chromium driven headless by puppeteer-core, typed at
// as a person would, its canvas read back and compared pixel for pixel with what the native replay
// tool and the shared text rasteriser draw for the same keys. (The keyboard-only cases that run
// in every engine, WebKit and Firefox ESR too, are engine_test.mjs.)
//
//   node page_test.mjs CASE --page HTML --replay REPLAY_TOOL --helper TEXT_PICTURE_HELPER
//   node page_test.mjs --list     the cases (the keys of Cases below), one a line
//
// Besides the cases, `figures` measures the page (the bench-page target) and `screenshot --out FILE`
// takes the README's picture. Exit status 0 when the case passes, 1 when it fails, 77 when Chromium
// is not installed. Every wait is bounded; the browser is closed (and its process killed by PID) on
// every path.
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

// (engines.mjs loads puppeteer-core when a browser is launched, so that --list works before npm
// has installed it.)
import {launchPuppeteer} from './engines.mjs';
import {canvasFromPage, canvasInPage, decodePng, nativeTools, pixelDifferences}
    from './pictures.mjs';

const args = process.argv.slice(2);
const testCase = args[0];
const option = name => {
  const i = args.indexOf(name);
  return i > 0 ? args[i + 1] : undefined;
};
const pagePath = path.resolve(option('--page') ?? '');
const replayTool = option('--replay');
const textHelper = option('--helper');

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'matrix-plane-web-'));
let browser = null;
const problems = [];
const pageErrors = [];

function fail(message) {
  problems.push(message);
  console.log('FAIL ' + message);
}

function check(condition, message) {
  if (!condition) fail(message);
  return condition;
}

const {replay, textPicture} = nativeTools(replayTool, textHelper, work);

// Compares picture with the part of the canvas at (x, y); names the first pixels that differ.
function samePixels(canvas, picture, x, y, what) {
  const differences = pixelDifferences(canvas, picture, x, y);
  return check(differences === null, `${what}: ${differences}`);
}

// ---- The browser ----

async function launch() {
  browser = await launchPuppeteer('chromium', fs.mkdtempSync(path.join(work, 'profile-')));
  return browser;
}

async function closeBrowser() {
  if (!browser) return;
  const child = browser.process();
  try {
    await Promise.race([browser.close(), new Promise(resolve => setTimeout(resolve, 10000))]);
  } catch (error) {
    // killed below
  }
  if (child && child.exitCode === null && child.signalCode === null) {
    try {
      process.kill(child.pid, 'SIGKILL');
    } catch (error) {
      // already gone
    }
  }
  browser = null;
}

async function openPage(fragment = '', base = 'file://' + pagePath) {
  const page = await browser.newPage();
  await page.setViewport({width: 1000, height: 800});
  page.on('pageerror', error => pageErrors.push('page error: ' + error.message));
  page.on('console', message => {
    if (message.type() === 'error') pageErrors.push('console error: ' + message.text());
  });
  page.on('request', request => {
    const url = request.url();
    if (!url.startsWith('file:') && !url.startsWith('data:') && !url.startsWith('blob:') &&
        url !== base + fragment && url !== base)
      pageErrors.push('network request: ' + url);
  });
  await page.goto(base + fragment, {timeout: 30000});
  return page;
}

const mirror = page => page.$eval('#mirror', e => [...e.children].map(row => row.textContent));

// Waits (at most timeout ms) until the program waits for a key on the given screen: 'text' or
// 'graphics'.
async function keyWait(page, screen, timeout = 20000) {
  await page.waitForFunction(
      want => document.body.dataset.wait === 'key' &&
              (document.getElementById('mirror').firstChild.textContent === 'Graphics screen:') ===
                  (want === 'graphics'),
      {timeout, polling: 'mutation'}, screen);
}

async function ended(page, timeout = 20000) {
  await page.waitForFunction(() => document.body.dataset.state === 'ended',
                             {timeout, polling: 'mutation'});
  return page.evaluate(() => ({
    status: document.body.dataset.status,
    text: document.getElementById('status').textContent,
    output: document.getElementById('output').textContent,
    again: !document.getElementById('ended').hidden,
  }));
}

async function readCanvas(page) {
  return canvasFromPage(await page.evaluate(canvasInPage));
}

async function typeLine(page, text) {
  await page.keyboard.type(text, {delay: 2});
  await page.keyboard.press('Enter');
}

// ---- The cases ----

// Matrices typed row by row; each trace hurried by a key except the first, which is waited out.
const Matrices = [
  ['1 2', '-1 0.5'],
  ['1 0', '0 1'],
  ['1 2', '2 4'],            // a segment
  ['1e-9 0', '0 1e-9'],      // a point
  ['1e6 -3e5', '2.5e6 7'],   // large
  ['5e-324 0', '0 -5e-324'], // tiny
  ['0.70710678 -0.70710678', '0.70710678 0.70710678'],
  ['1 3', '0 1'],
  ['-2 0.5', '0.5 2'],
  ['9.5 -9.5', '10 -10.0000001'],
  ['0 0', '0 0.0000001'],
  ['.5 -.25e1', '0.04999 99999.5'],
];

async function displays() {
  const keys = [];
  for (const [first, second] of Matrices) keys.push(`text ${first}\\r`, `text ${second}\\r`, 'text x');
  keys.push('text 0 0 0 0\\r');
  const native = replay('displays', keys);
  const page = await openPage();
  for (let k = 0; k < Matrices.length; ++k) {
    await keyWait(page, 'text');
    await typeLine(page, Matrices[k][0]);
    await typeLine(page, Matrices[k][1]);
    if (k > 0) await page.keyboard.type('h');
    await keyWait(page, 'graphics', k === 0 ? 30000 : 20000);
    const expected = decodePng(fs.readFileSync(path.join(native, `display-${k + 1}.png`)));
    samePixels(await readCanvas(page), expected, 0, 0, `display ${k + 1} (${Matrices[k].join(' / ')})`);
    await page.keyboard.type('x');
  }
  await keyWait(page, 'text');
  await typeLine(page, '0 0 0 0');
  check((await ended(page)).status === '0', 'four zeros end with status 0');
}

async function prompts() {
  const page = await openPage();
  await keyWait(page, 'text');
  let rows = await mirror(page);
  check(rows[0] === 'Enter first row of matrix:', `first prompt in the mirror: "${rows[0]}"`);
  check(await page.$eval('#mirror', e => e.getAttribute('aria-live')) === 'polite',
        'the mirror is a live region');

  // The canvas at the first prompt: the shared rasteriser's picture, in the bars' middle.
  const canvas = await readCanvas(page);
  check(canvas.width === 640 && canvas.height === 480, 'the canvas is 640x480');
  const prompt = textPicture('prompt', [], 0, 'Enter first row of matrix: '.length);
  samePixels(canvas, prompt, 0, 40, 'first prompt');
  const black = {width: 640, height: 40, rgba: Buffer.alloc(640 * 40 * 4)};
  for (let i = 3; i < black.rgba.length; i += 4) black.rgba[i] = 255;
  samePixels(canvas, black, 0, 0, 'bar above the text screen');
  samePixels(canvas, black, 0, 440, 'bar below the text screen');

  // Echo, editing, Latin-1 typed text and keys without a character.
  await page.keyboard.type('12', {delay: 2});
  await page.keyboard.press('Backspace');
  // é from a layout that has it on a key (French: the 2 key); puppeteer's own typing would insert
  // it as text without a key event, which only editable elements receive.
  const session = await page.createCDPSession();
  for (const type of ['keyDown', 'keyUp'])
    await session.send('Input.dispatchKeyEvent',
                       {type, key: 'é', code: 'Digit2', text: type === 'keyDown' ? 'é' : undefined,
                        windowsVirtualKeyCode: 50});
  await page.keyboard.type('3 ', {delay: 2});
  await page.keyboard.press('F1');     // no character: ignored by the line input
  await page.keyboard.press('ArrowUp');
  await page.keyboard.type('4', {delay: 2});
  await page.waitForFunction(() => document.getElementById('mirror').firstChild.textContent
                                        .endsWith('4'), {timeout: 5000, polling: 'mutation'});
  rows = await mirror(page);
  check(rows[0] === 'Enter first row of matrix: 1é3 4', `echo in the mirror: "${rows[0]}"`);
  const echoed = textPicture('echo', ['text 1\\xe93 4'], 0, 'Enter first row of matrix: 1é3 4'.length);
  samePixels(await readCanvas(page), echoed, 0, 40, 'echoed line');

  // Esc erases the line; Enter takes it and the second prompt follows (after a click elsewhere
  // on the page, which must not take the keys away).
  await page.click('#help');
  await page.keyboard.press('Escape');
  await typeLine(page, '1 2');
  await keyWait(page, 'text');
  rows = await mirror(page);
  check(rows[0] === 'Enter first row of matrix: 1 2' && rows[1] === 'Enter 2nd row of matrix:',
        `second prompt in the mirror: "${rows[0]}" / "${rows[1]}"`);

  // Ctrl+V types the clipboard's text, a line end as Enter: the second row starts the display.
  await browser.defaultBrowserContext().overridePermissions(
      'file://', ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
  await page.evaluate(() => navigator.clipboard.writeText('-1 0.5\r\n'));
  await page.keyboard.down('Control');
  await page.keyboard.press('KeyV');
  await page.keyboard.up('Control');
  await page.waitForFunction(
      () => document.getElementById('mirror').firstChild.textContent === 'Graphics screen:',
      {timeout: 5000, polling: 'mutation'}).catch(() => fail('Ctrl+V did not type the second row'));

  // Whole steps on a large screen, halves on a phone; the canvas itself stays 640x480.
  for (const [width, height, shown] of [[1400, 1200, 1280], [1000, 800, 640], [639, 900, 320],
                                        [400, 800, 320], [300, 600, 160]]) {
    await page.setViewport({width, height});
    // The page lays itself out again at its resize event, which comes a frame later.
    await page.waitForFunction(w => document.getElementById('screen').getBoundingClientRect()
                                        .width === w, {timeout: 5000}, shown).catch(() => {});
    const size = await page.$eval('#screen', e => [e.getBoundingClientRect().width,
                                                   e.getBoundingClientRect().height]);
    check(size[0] === shown && size[1] === shown * 3 / 4,
          `a ${width}x${height} page shows the canvas at ${shown}: ${size}`);
  }
}

async function endings() {
  const page = await openPage();
  // A malformed number: run-time error 106, its line shown under the canvas.
  await keyWait(page, 'text');
  await typeLine(page, '1..2');
  let end = await ended(page);
  check(end.status === '106' && end.text.includes('106'), `malformed number: status ${end.status}`);
  check(end.output.trim() === 'Runtime error 106 at 0000:0064.', `standard output: "${end.output}"`);
  check(end.again, 'Run again is offered');
  check((await mirror(page))[0] === 'Enter first row of matrix: 1..2',
        'the final screen stays');

  // Run again starts afresh: a cleared screen at the first prompt; four zeros end with 0.
  await page.click('#again');
  await keyWait(page, 'text');
  let rows = await mirror(page);
  check(rows[0] === 'Enter first row of matrix:' && rows[1] === '', 'Run again: a fresh start');
  check(await page.evaluate(() => document.getElementById('ended').hidden),
        'Run again: the end status is gone');
  await typeLine(page, '0 0 0 0');
  end = await ended(page);
  check(end.status === '0' && end.output === '', `four zeros: status ${end.status}`);

  // Stop at the prompt: ^C and status 255; then Stop during a trace.
  await page.click('#again');
  await keyWait(page, 'text');
  await page.click('#stop');
  end = await ended(page);
  check(end.status === '255', `Stop at the prompt: status ${end.status}`);
  rows = await mirror(page);
  check(rows[0] === 'Enter first row of matrix: ^C', `Stop at the prompt shows ^C: "${rows[0]}"`);

  await page.click('#again');
  await keyWait(page, 'text');
  await typeLine(page, '1 2');
  await typeLine(page, '3 4');
  await page.waitForFunction(
      () => document.getElementById('mirror').firstChild.textContent === 'Graphics screen:',
      {timeout: 10000, polling: 'mutation'});
  await page.click('#stop');
  end = await ended(page);
  check(end.status === '255', `Stop during the display: status ${end.status}`);
  // Ctrl+Break as the keyboard sends it.
  await page.click('#again');
  await keyWait(page, 'text');
  await page.keyboard.down('Control');
  await page.keyboard.press('Pause');
  await page.keyboard.up('Control');
  end = await ended(page);
  check(end.status === '255', `Ctrl+Pause: status ${end.status}`);
}

async function save() {
  const downloads = path.join(work, 'downloads');
  fs.mkdirSync(downloads);
  const page = await openPage();
  const session = await page.createCDPSession();
  await session.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads});
  await keyWait(page, 'text');
  await typeLine(page, '1 2');
  await typeLine(page, '-1 0.5');
  await page.keyboard.type('h');
  await keyWait(page, 'graphics');
  await page.click('#save');
  let name = null;
  for (let i = 0; i < 100 && !name; ++i) {
    await new Promise(resolve => setTimeout(resolve, 100));
    name = fs.readdirSync(downloads).find(f => f.endsWith('.png'));
  }
  if (!check(name !== undefined && name !== null, 'Save picture downloads a PNG')) return;
  check(/^matrix-plane-\d{8}-\d{6}\.png$/.test(name), `named as PrintScreen names it: ${name}`);
  const bytes = fs.readFileSync(path.join(downloads, name));
  samePixels(await readCanvas(page), decodePng(bytes), 0, 0, 'saved picture against the canvas');
  const native = replay('save', ['text 1 2\\r', 'text -1 0.5\\r', 'text x', 'text 0 0 0 0\\r']);
  check(bytes.equals(fs.readFileSync(path.join(native, 'display-1.png'))),
        'saved picture: the same bytes as the replay tool\'s display');
  // The keyboard still goes to the program after the click.
  await page.keyboard.type('x');
  await keyWait(page, 'text');
}

async function link() {
  const native = replay('link', ['text 1 2\\r', 'text -1 0.5\\r', 'text x', 'text 0 0 0 0\\r']);
  let page = await openPage('#1,2,-1,0.5');
  await keyWait(page, 'graphics', 30000);
  samePixels(await readCanvas(page), decodePng(fs.readFileSync(path.join(native, 'display-1.png'))),
             0, 0, 'display from the link #1,2,-1,0.5');
  check(await page.$eval('#note', e => e.textContent) === '', 'no note for a good link');
  await page.close();

  // Not four tokens: ignored, with a note; the prompt waits empty.
  for (const fragment of ['#1,2,3', '#1,2,3,4,5', '#1,,3,4', '#a%20b,1,2,3']) {
    page = await openPage(fragment);
    await keyWait(page, 'text');
    const note = await page.$eval('#note', e => e.textContent);
    check(note.includes('not four numbers'), `${fragment}: note "${note}"`);
    check((await mirror(page))[0] === 'Enter first row of matrix:', `${fragment}: nothing typed`);
    await page.close();
  }
  // Four tokens go through the number reader as typed: a malformed one is error 106.
  page = await openPage('#1,x,3,4');
  const end = await ended(page);
  check(end.status === '106' && end.output.includes('Runtime error 106'),
        `#1,x,3,4: status ${end.status}, "${end.output}"`);
}

async function robustness() {
  const page = await openPage();
  await keyWait(page, 'text');
  const keys = ['a', 'Z', '7', ' ', 'Enter', 'Backspace', 'Escape', 'Tab', 'F1', 'F10', 'F12',
                'ArrowLeft', 'ArrowDown', 'Home', 'End', 'PageUp', 'Insert', 'Delete', 'Numpad5',
                'NumpadEnter', 'Minus', 'Period', 'Comma', 'KeyE', 'Digit0', 'Digit9'];
  const modifiers = [[], ['Shift'], ['Control'], ['Alt'], ['Control', 'Shift']];
  let seed = 12345;
  const random = n => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed % n;
  };
  const deadline = Date.now() + 8000;
  let pressed = 0;
  while (Date.now() < deadline) {
    const held = modifiers[random(modifiers.length)];
    for (const m of held) await page.keyboard.down(m);
    await page.keyboard.press(keys[random(keys.length)]);
    for (const m of held.reverse()) await page.keyboard.up(m);
    ++pressed;
    if (pressed % 50 === 0) {
      // A burst: a whole matrix and a hurry key as fast as the browser takes them.
      await page.keyboard.type('\n1 2\n3 4\nhq', {delay: 0});
    }
    if ((await page.evaluate(() => document.body.dataset.state)) === 'ended') {
      // Random keys may type four zeros or a malformed number: start again.
      await page.click('#again');
    }
  }
  // A 100 KB paste arrives as typed keys; the type-ahead keeps what it can.
  await page.evaluate(() => {
    const data = new DataTransfer();
    data.setData('text/plain', ('1 2\r\n-1 0.5\r\nxy' + 'é€\t').repeat(5000).slice(0, 100000));
    document.dispatchEvent(new ClipboardEvent('paste', {clipboardData: data, bubbles: true}));
  });
  // Still answering: Stop ends the run, Run again gives a fresh prompt that echoes.
  await page.click('#stop');
  const end = await ended(page, 60000);
  check(end.status === '255' || end.status === '0' || end.status === '106',
        `after the keys the program ended normally: ${end.status}`);
  await page.click('#again');
  await keyWait(page, 'text', 30000);
  await page.keyboard.type('42', {delay: 2});
  await page.waitForFunction(() => document.getElementById('mirror').firstChild.textContent ===
                                       'Enter first row of matrix: 42',
                             {timeout: 10000, polling: 'mutation'});
  console.log(`robustness: ${pressed} random key presses, bursts and a 100 KB paste`);
}

// CPU time of the browser's processes (all of them), in seconds: the scheduler's nanoseconds of
// every thread, from /proc/PID/task/*/schedstat.
function browserCpuSeconds() {
  const children = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    let text;
    try {
      text = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
    } catch (error) {
      continue;
    }
    const parent = Number(text.slice(text.lastIndexOf(')') + 2).split(' ')[1]);
    if (!children.has(parent)) children.set(parent, []);
    children.get(parent).push(Number(entry));
  }
  let nanoseconds = 0;
  const visit = pid => {
    try {
      for (const task of fs.readdirSync(`/proc/${pid}/task`))
        nanoseconds += Number(fs.readFileSync(`/proc/${pid}/task/${task}/schedstat`, 'utf8')
                                  .split(' ')[0]);
    } catch (error) {
      // gone meanwhile
    }
    for (const child of children.get(pid) ?? []) visit(child);
  };
  visit(browser.process().pid);
  return nanoseconds / 1e9;
}

async function cpuShare(seconds) {
  const before = browserCpuSeconds();
  const start = Date.now();
  await new Promise(resolve => setTimeout(resolve, seconds * 1000));
  return (browserCpuSeconds() - before) / ((Date.now() - start) / 1000) * 100;
}

// The page is one file that must stay small enough to mail and embed (no browser needed).
async function pageSize() {
  const bytes = fs.statSync(pagePath).size;
  check(bytes <= 250 * 1024, `the page is at most 250 KB: ${bytes} bytes`);
}

// Not a test: the figures of docs/benchmarks.md (cmake --build build --target bench-page).
async function figures() {
  const size = fs.statSync(pagePath).size;
  const gzip = zlib.gzipSync(fs.readFileSync(pagePath), {level: 9}).length;

  const firstPrompt = [];
  for (let i = 0; i < 7; ++i) {
    const page = await openPage();
    await keyWait(page, 'text');
    firstPrompt.push(await page.evaluate(() => window.matrixPlanePrompt));
    await page.close();
  }
  firstPrompt.sort((a, b) => a - b);

  // The browser idling on an empty page, then on the page waiting for a key, then tracing.
  let page = await browser.newPage();
  await page.goto('about:blank');
  await new Promise(resolve => setTimeout(resolve, 2000));
  const empty = await cpuShare(10);
  await page.close();

  page = await openPage();
  await keyWait(page, 'text');
  await new Promise(resolve => setTimeout(resolve, 2000));
  const waiting = await cpuShare(10);

  // The trace: the waits' timing seen from the page, without touching it while it runs.
  await page.evaluate(() => {
    window.traceTimes = [];
    new MutationObserver(() => {
      const rows = document.getElementById('mirror');
      window.traceTimes.push([performance.now(), rows.firstChild.textContent,
                              document.body.dataset.wait || '']);
    }).observe(document.body, {attributes: true, subtree: true, childList: true,
                               characterData: true});
  });
  await typeLine(page, '1 2');
  await typeLine(page, '-1 0.5');
  await page.waitForFunction(
      () => document.getElementById('mirror').firstChild.textContent === 'Graphics screen:',
      {timeout: 10000, polling: 'mutation'});
  await new Promise(resolve => setTimeout(resolve, 1200));
  const tracing = await cpuShare(9.6);
  await keyWait(page, 'graphics', 30000);
  const times = await page.evaluate(() => window.traceTimes);
  const shown = times.find(t => t[1] === 'Graphics screen:')[0];
  const done = times.find(t => t[1] === 'Graphics screen:' && t[2] === 'key')[0];
  const display = (done - shown) / 1000;
  await page.keyboard.type('x');
  await keyWait(page, 'text');
  await new Promise(resolve => setTimeout(resolve, 2000));
  const waitingAfter = await cpuShare(10);

  const median = firstPrompt[firstPrompt.length >> 1];
  console.log(`figures: page ${size} bytes (${(size / 1024).toFixed(1)} KB), gzip -9 ${gzip} bytes ` +
              `(${(gzip / 1024).toFixed(1)} KB)`);
  console.log(`figures: navigation to first prompt drawn: median ${median.toFixed(1)} ms, ` +
              `min ${firstPrompt[0].toFixed(1)} ms, max ${firstPrompt.at(-1).toFixed(1)} ms (7 loads)`);
  console.log(`figures: browser CPU, empty page ${empty.toFixed(2)} %, waiting for a key ` +
              `${waiting.toFixed(2)} % (after a display ${waitingAfter.toFixed(2)} %), ` +
              `during the trace ${tracing.toFixed(2)} % of one core`);
  console.log(`figures: graphics shown to the final key wait ${display.toFixed(3)} s ` +
              `(1 s pause, then the trace: ${(display - 1).toFixed(3)} s)`);
}

// From a static web server (the page alone, as any server would send it): no request but the
// page itself, and a display from a link as from disk.
async function served() {
  const server = http.createServer((request, response) => {
    if (request.url !== '/matrix-plane.html') {
      response.writeHead(404).end();
      pageErrors.push('request to the server: ' + request.url);
      return;
    }
    response.writeHead(200, {'Content-Type': 'text/html'}).end(fs.readFileSync(pagePath));
  });
  await new Promise(resolve => server.listen(0, '127.0.0.1', resolve));
  try {
    const base = `http://127.0.0.1:${server.address().port}/matrix-plane.html`;
    const native = replay('served', ['text 1 2\\r', 'text -1 0.5\\r', 'text x', 'text 0 0 0 0\\r']);
    const page = await openPage('#1,2,-1,0.5', base);
    await keyWait(page, 'graphics', 30000);
    samePixels(await readCanvas(page),
               decodePng(fs.readFileSync(path.join(native, 'display-1.png'))), 0, 0,
               'display from a web server');
  } finally {
    server.close();
  }
}

// Not a test: the README's picture of the page, a display of 1 2 / -1 0.5 (--out FILE).
async function screenshot() {
  const page = await openPage('#1,2,-1,0.5');
  await page.setViewport({width: 700, height: 640});
  await keyWait(page, 'graphics', 30000);
  await page.screenshot({path: option('--out')});
}

// The tests, one ctest case each (tests/e2e/canvas.cmake asks for them with --list); then what
// else this file does with the same machinery.
const Cases = {displays, prompts, endings, save, link, served, robustness, 'page-size': pageSize};
const Uses = {...Cases, figures, screenshot};

if (testCase === '--list') {
  fs.rmSync(work, {recursive: true, force: true});
  process.stdout.write(Object.keys(Cases).join('\n') + '\n');
  process.exit(0);
}

async function main() {
  if (!Uses[testCase]) {
    console.error('usage: node page_test.mjs ' + Object.keys(Uses).join('|') +
                  ' --page HTML --replay TOOL --helper HELPER');
    return 2;
  }
  if (!fs.existsSync(pagePath)) {
    console.log(`no page at ${pagePath} (scripts/web builds it)`);
    return 77;
  }
  if (testCase !== 'page-size' && !(await launch())) return 77;
  await Uses[testCase]();
  for (const error of pageErrors) fail(error);
  return problems.length ? 1 : 0;
}

// The whole case is bounded too, whatever hangs.
const limit = setTimeout(() => {
  console.log('FAIL the case did not finish in 150 s');
  closeBrowser().finally(() => process.exit(1));
}, 150000);

let status = 1;
try {
  status = await main();
} catch (error) {
  console.log('FAIL ' + (error.stack || error));
  status = 1;
} finally {
  clearTimeout(limit);
  await closeBrowser();
  fs.rmSync(work, {recursive: true, force: true});
}
console.log(status === 0 ? `${testCase}: passed` : status === 77 ? `${testCase}: skipped` :
                           `${testCase}: FAILED`);
process.exit(status);
