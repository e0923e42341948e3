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
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import zlib from 'node:zlib';

// (engines.mjs loads puppeteer-core when a browser is launched, so that --list works before npm
// has installed it.)
import {closePuppeteer, keepErrors, launchPuppeteer} from './engines.mjs';
import {canvasFromPage, canvasInPage, decodePng, endState, firstRowIs, hasEnded, mirrorRows,
        nativeTools, pixelDifferences, typedMatrices, waitsForKey} from './pictures.mjs';

const args = process.argv.slice(2);
const testCase = args[0];
const option = name => {
  const i = args.indexOf(name);
  return i > 0 ? args[i + 1] : undefined;
};
const pagePath = path.resolve(option('--page') ?? '');
const replayTool = option('--replay');
const textHelper = option('--helper');
const describeTool = option('--describe');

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

const {replay, textPicture, displays: replayDisplays} = nativeTools(replayTool, textHelper, work);
// The matrix of the link #1,2,-1,0.5, typed.
const Example = [['1 2', '-1 0.5']];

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
  await closePuppeteer(browser);
  browser = null;
}

// before, if given, runs in the page ahead of its own scripts; device: one of puppeteer's
// KnownDevices (its viewport, touch and mobile), else a 1000x800 desktop.
async function openPage(fragment = '', base = 'file://' + pagePath, {before, device} = {}) {
  const page = await browser.newPage();
  if (device) await page.emulate((await import('puppeteer-core')).KnownDevices[device]);
  else await page.setViewport({width: 1000, height: 800});
  if (before) await page.evaluateOnNewDocument(before);
  keepErrors(page, pageErrors);
  page.on('request', request => {
    const url = request.url();
    if (!url.startsWith('file:') && !url.startsWith('data:') && !url.startsWith('blob:') &&
        url !== base + fragment && url !== base)
      pageErrors.push('network request: ' + url);
  });
  await page.goto(base + fragment, {timeout: 30000});
  return page;
}

const mirror = page => page.evaluate(mirrorRows);

// Waits (at most timeout ms) until the program in page (or a frame) waits for a key on the given
// screen: 'text' or 'graphics'.
async function keyWait(page, screen, timeout = 20000) {
  await page.waitForFunction(waitsForKey, {timeout, polling: 'mutation'}, screen);
}

// Waits (at most timeout ms) until the graphics screen shows: a display has begun.
async function displayShown(page, timeout = 10000) {
  await page.waitForFunction(firstRowIs, {timeout, polling: 'mutation'}, 'Graphics screen:');
}

async function ended(page, timeout = 20000) {
  await page.waitForFunction(hasEnded, {timeout, polling: 'mutation'});
  return page.evaluate(endState);
}

async function readCanvas(page) {
  return canvasFromPage(await page.evaluate(canvasInPage));
}

async function typeLine(page, text) {
  await page.keyboard.type(text, {delay: 2});
  await page.keyboard.press('Enter');
}

// Lets page download into a folder of its own; resolves to a function that waits (at most 10 s)
// for the first PNG there: its bytes and name, or null.
async function keepDownloads(page) {
  const downloads = path.join(work, 'downloads');
  fs.mkdirSync(downloads);
  const session = await page.createCDPSession();
  await session.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads});
  return async () => {
    for (let i = 0; i < 100; ++i) {
      await new Promise(resolve => setTimeout(resolve, 100));
      const name = fs.readdirSync(downloads).find(f => f.endsWith('.png'));
      if (name) return {name, bytes: fs.readFileSync(path.join(downloads, name))};
    }
    return null;
  };
}

const allowClipboard = () => browser.defaultBrowserContext().overridePermissions(
    'file://', ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);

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
  const expected = replayDisplays('displays', typedMatrices(Matrices));
  check(expected.length === Matrices.length, `the replay tool's displays: ${expected.length}`);
  const page = await openPage();
  for (let k = 0; k < Matrices.length; ++k) {
    await keyWait(page, 'text');
    await typeLine(page, Matrices[k][0]);
    await typeLine(page, Matrices[k][1]);
    if (k > 0) await page.keyboard.type('h');
    await keyWait(page, 'graphics', k === 0 ? 30000 : 20000);
    samePixels(await readCanvas(page), expected[k], 0, 0,
               `display ${k + 1} (${Matrices[k].join(' / ')})`);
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
  await allowClipboard();
  await page.evaluate(() => navigator.clipboard.writeText('-1 0.5\r\n'));
  await page.keyboard.down('Control');
  await page.keyboard.press('KeyV');
  await page.keyboard.up('Control');
  await displayShown(page, 5000).catch(() => fail('Ctrl+V did not type the second row'));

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
  await displayShown(page);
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
  const page = await openPage();
  const downloaded = await keepDownloads(page);
  await keyWait(page, 'text');
  await typeLine(page, '1 2');
  await typeLine(page, '-1 0.5');
  await page.keyboard.type('h');
  await keyWait(page, 'graphics');
  await page.click('#save');
  const file = await downloaded();
  if (!check(file !== null, 'Save picture downloads a PNG')) return;
  const {name, bytes} = file;
  check(/^matrix-plane-\d{8}-\d{6}\.png$/.test(name), `named as PrintScreen names it: ${name}`);
  samePixels(await readCanvas(page), decodePng(bytes), 0, 0, 'saved picture against the canvas');
  const native = replay('save', typedMatrices(Example));
  check(bytes.equals(fs.readFileSync(path.join(native, 'display-1.png'))),
        'saved picture: the same bytes as the replay tool\'s display');
  // The keyboard still goes to the program after the click.
  await page.keyboard.type('x');
  await keyWait(page, 'text');
}

async function link() {
  const [expected] = replayDisplays('link', typedMatrices(Example));
  let page = await openPage('#1,2,-1,0.5');
  await keyWait(page, 'graphics', 30000);
  samePixels(await readCanvas(page), expected, 0, 0, 'display from the link #1,2,-1,0.5');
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
    const key = keys[random(keys.length)];
    await page.keyboard.press(key);
    for (const m of held.reverse()) await page.keyboard.up(m);
    // Tab moves the focus on to the buttons: the keyboard goes back to the picture, as a person's
    // click on it gives it back.
    if (key === 'Tab') await page.focus('#screen');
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
    document.getElementById('screen').dispatchEvent(
        new ClipboardEvent('paste', {clipboardData: data, bubbles: true}));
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

// ---- Touch screens: puppeteer's phone and tablet emulation (touch, isMobile, their viewports),
// and the on-screen keyboard as it types: text inserted into the focused field, compositions,
// Enter as a keydown without a code ----

class OnScreenKeyboard {
  constructor(session) {
    this.session = session;
  }

  insert(text) {
    return this.session.send('Input.insertText', {text});
  }

  compose(text) {
    return this.session.send('Input.imeSetComposition',
                             {text, selectionStart: text.length, selectionEnd: text.length});
  }

  // A key as on-screen keyboards send it: no code, its text if it types one (which reaches the
  // field unless the page takes the key).
  async key(key, keyCode, text) {
    await this.session.send('Input.dispatchKeyEvent',
                            {type: 'keyDown', key, windowsVirtualKeyCode: keyCode, text});
    await this.session.send('Input.dispatchKeyEvent',
                            {type: 'keyUp', key, windowsVirtualKeyCode: keyCode});
  }

  enter() {
    return this.key('Enter', 13, '\r');
  }
}

async function onScreenKeyboard(page) {
  return new OnScreenKeyboard(await page.createCDPSession());
}

async function waitRow(page, row, text, timeout = 5000) {
  const seen = await page.waitForFunction(
      (r, t) => document.getElementById('mirror').children[r]?.textContent === t,
      {timeout, polling: 'mutation'}, row, text).then(() => true, () => false);
  if (!seen) fail(`row ${row} is "${(await mirror(page))[row]}", not "${text}"`);
  return seen;
}

const focused = page => page.evaluate(() => document.activeElement?.id);

// The timed waits the page starts (every one is a setTimeout), counted from now on.
const countTimedWaits = page => page.evaluate(() => {
  window.timedWaits = 0;
  if (window.countingWaits) return;
  window.countingWaits = true;
  const original = window.setTimeout;
  window.setTimeout = function(...args) {
    ++window.timedWaits;
    return original.apply(this, args);
  };
});

// A whole run on a tablet by touch and the on-screen keyboard alone, where the picture is 1x.
async function touch() {
  const expected = replayDisplays('touch', typedMatrices([...Example, ['1 0', '0 1']]));
  const page = await openPage('', undefined, {device: 'iPad Mini'});
  await keyWait(page, 'text');
  check(await page.evaluate(() => document.body.dataset.scale) === '1', 'the tablet shows 1x');

  // A tap on the picture focuses the field the on-screen keyboard types into.
  await page.tap('#screen');
  const field = await page.evaluate(() => {
    const f = document.activeElement;
    return {id: f.id, tag: f.tagName, inputMode: f.inputMode, enterKeyHint: f.enterKeyHint,
            spellcheck: f.spellcheck, autocomplete: f.autocomplete,
            autocorrect: f.getAttribute('autocorrect'),
            autocapitalize: f.getAttribute('autocapitalize'), readOnly: f.readOnly};
  });
  check(field.id === 'field' && field.tag === 'TEXTAREA' && !field.readOnly,
        `a tap focuses the editable field: ${JSON.stringify(field)}`);
  check(field.inputMode === 'text' && field.enterKeyHint === 'enter' && !field.spellcheck &&
            field.autocomplete === 'off' && field.autocorrect === 'off' &&
            field.autocapitalize === 'off',
        `the field asks for a plain keyboard: ${JSON.stringify(field)}`);

  const keyboard = await onScreenKeyboard(page);
  // Android's keyboards send keyCode 229 before their text; the text is typed once.
  await keyboard.key('Unidentified', 229);
  await keyboard.insert('1 2');
  await waitRow(page, 0, 'Enter first row of matrix: 1 2');
  await keyboard.enter();
  await waitRow(page, 1, 'Enter 2nd row of matrix:');
  // A composition shows as it grows and is typed once when committed.
  await keyboard.compose('-1');
  await keyboard.compose('-1 0.5');
  await waitRow(page, 1, 'Enter 2nd row of matrix: -1 0.5');
  await keyboard.insert('-1 0.5');
  await countTimedWaits(page);
  await keyboard.enter();

  // The first display, waited out: pixel for pixel the native one.
  await keyWait(page, 'graphics', 30000);
  const paced = await page.evaluate(() => window.timedWaits);
  samePixels(await readCanvas(page), expected[0], 0, 0, 'display 1 by touch');
  await page.tap('#screen');
  await keyWait(page, 'text');
  check(await focused(page) === 'field', 'the field keeps the focus through the display');

  // The second: a tap during its first second hurries it (it waits out only the pause it is in).
  await keyboard.insert('1 0');
  await keyboard.enter();
  await keyboard.insert('0 1');
  await keyboard.enter();
  await displayShown(page);
  await countTimedWaits(page);
  await page.tap('#screen');
  await keyWait(page, 'graphics', 30000);
  const hurried = await page.evaluate(() => window.timedWaits);
  console.log(`timed waits: ${paced} paced, ${hurried} hurried`);
  check(paced > 50 && hurried <= 2,
        `a tap hurries the trace: ${hurried} timed waits after it (${paced} in a paced display)`);
  samePixels(await readCanvas(page), expected[1], 0, 0, 'display 2, hurried by a tap');
  await page.tap('#screen');
  await keyWait(page, 'text');

  // Four zeros, the first row's Enter as the text a keyboard may commit.
  await keyboard.insert('0 0\n');
  await waitRow(page, 1, 'Enter 2nd row of matrix:');
  await keyboard.insert('0 0');
  await keyboard.enter();
  check((await ended(page)).status === '0', 'four zeros end with status 0');
}

// The key row on a phone: each button gives its key to the line input, the on-screen keyboard
// stays open; and no key row without a touch screen.
async function touchKeys() {
  let page = await openPage('', undefined, {device: 'iPhone 13'});
  await keyWait(page, 'text');
  const sizes = await page.$$eval('#keys button', buttons => buttons.map(b => {
    const box = b.getBoundingClientRect();
    return [b.textContent, box.width, box.height];
  }));
  check(sizes.length === 6 && sizes.every(([, w, h]) => w >= 44 && h >= 44),
        `six buttons of at least 44x44 px: ${JSON.stringify(sizes)}`);
  // Their names as screen readers get them, from the page's accessibility tree.
  for (const name of ['Keyboard', 'Enter', 'Backspace', 'Esc: erase the line',
                      'Ctrl-F: the rest of the previous line',
                      'Ctrl-D: one character of the previous line'])
    check(await page.$(`aria/${name}[role="button"]`) !== null, `a button named "${name}"`);

  const row = name => page.$(`aria/${name}[role="button"]`).then(b => b.tap());
  await row('Keyboard');
  check(await focused(page) === 'field', 'Keyboard focuses the field');
  const keyboard = await onScreenKeyboard(page);
  await keyboard.insert('12');
  await row('Backspace');
  await waitRow(page, 0, 'Enter first row of matrix: 1');
  check(await focused(page) === 'field', 'the on-screen keyboard stays open after a key of the row');
  await keyboard.insert('3');
  await waitRow(page, 0, 'Enter first row of matrix: 13');
  await row('Esc: erase the line');
  await waitRow(page, 0, 'Enter first row of matrix:');
  await keyboard.insert('3 4');
  await row('Enter');
  await waitRow(page, 1, 'Enter 2nd row of matrix:');
  await row('Ctrl-F: the rest of the previous line');
  await waitRow(page, 1, 'Enter 2nd row of matrix: 3 4');
  await row('Esc: erase the line');
  await waitRow(page, 1, 'Enter 2nd row of matrix:');
  await row('Ctrl-D: one character of the previous line');
  await waitRow(page, 1, 'Enter 2nd row of matrix: 3');
  await row('Ctrl-D: one character of the previous line');  // the space (the mirror ends rows)
  await keyboard.insert('45');
  await waitRow(page, 1, 'Enter 2nd row of matrix: 3 45');
  // The on-screen keyboard's own Backspace: the field deletes its 5; then, with the field empty,
  // it is the program's key and erases the space.
  await keyboard.key('Backspace', 8);
  await waitRow(page, 1, 'Enter 2nd row of matrix: 3 4');
  await keyboard.key('Backspace', 8);
  await waitRow(page, 1, 'Enter 2nd row of matrix: 3');
  await keyboard.insert('6');
  await waitRow(page, 1, 'Enter 2nd row of matrix: 3 6');
  await row('Enter');
  await keyWait(page, 'graphics', 30000);
  const shown = (await mirror(page)).slice(0, 5).join(' ');
  check(shown === 'Graphics screen: 3.0 4.0 3.0 6.0', `the matrix typed: ${shown}`);
  await page.close();

  page = await openPage();
  await keyWait(page, 'text');
  check(await page.$eval('#keys', e => getComputedStyle(e).display) === 'none',
        'no key row without a touch screen');
}

// A phone in portrait: the picture fits the width, nothing scrolls sideways whatever the page
// shows, no double-tap zoom; with the on-screen keyboard open the prompt's line stays in view.
async function smallScreen() {
  const sideways = page => page.evaluate(() => document.documentElement.scrollWidth -
                                               document.documentElement.clientWidth);
  let page = await openPage('#1,2,-1,0.5', undefined, {device: 'iPhone 13'});
  await keyWait(page, 'graphics', 30000);
  const width = await page.$eval('#screen', e => e.getBoundingClientRect().width);
  check(width === 320, `a 390 px phone shows the picture at half size: ${width}`);
  check(await sideways(page) <= 0, 'no sideways scroll during a display');
  check(await page.evaluate(() => getComputedStyle(document.documentElement).touchAction) ===
            'manipulation',
        'a double tap does not zoom');
  await page.close();
  for (const fragment of ['#1,x,3,4', '#' + '7'.repeat(200)]) {
    page = await openPage(fragment, undefined, {device: 'iPhone 13'});
    await page.waitForFunction(() => document.body.dataset.wait === 'key' ||
                                     document.body.dataset.state === 'ended',
                               {timeout: 20000, polling: 'mutation'});
    check(await sideways(page) <= 0, `no sideways scroll with ${fragment.slice(0, 12)}`);
    await page.close();
  }

  // The prompt far down the text screen of a phone held sideways (640x480 in 390 px of height);
  // the on-screen keyboard leaves 150 px of it.
  page = await openPage('', undefined, {device: 'iPhone 13 landscape'});
  await keyWait(page, 'text');
  await page.tap('#screen');
  const keyboard = await onScreenKeyboard(page);
  for (let i = 0; i < 18; ++i) await keyboard.enter();
  await keyboard.insert('1 2');
  await waitRow(page, 18, '1 2');  // empty lines: the number reader reads on
  const viewport = page.viewport();
  await page.setViewport({...viewport, height: 150});
  // The line's top and bottom in what the visual viewport shows (kept for the message).
  const seen = await page.waitForFunction(() => {
    const box = document.getElementById('screen').getBoundingClientRect();
    const scale = box.width / 640, top = box.top - visualViewport.offsetTop;
    window.line = [top + (40 + 18 * 16) * scale, top + (40 + 19 * 16) * scale, visualViewport.height];
    return line[0] >= 0 && line[1] <= line[2];
  }, {timeout: 5000}).then(() => true, () => false);
  check(seen, 'the line being typed stays in view above the keyboard: ' +
                  await page.evaluate(() => window.line.join(' ')));
}

// A 1920x1080 projector: the picture at 2x with the buttons beside it, all in view; Full screen
// shows it at the largest whole step with black bars, pixelated.
async function largeScreen() {
  const page = await openPage('#1,2,-1,0.5');
  await page.setViewport({width: 1920, height: 1080});
  await keyWait(page, 'graphics', 30000);
  await page.waitForFunction(() => document.body.dataset.scale === '2', {timeout: 5000})
      .catch(() => {});
  const inView = selector => page.$eval(selector, e => {
    const box = e.getBoundingClientRect();
    return [box.left >= 0 && box.top >= 0 && box.right <= innerWidth && box.bottom <= innerHeight,
            box.width, box.height];
  });
  const picture = await inView('#screen');
  check(picture[0] && picture[1] === 1280 && picture[2] === 960,
        `the picture at 2x, all in view: ${picture}`);
  for (const id of ['#stop', '#save', '#full', '#help'])
    check((await inView(id))[0], `${id} in view beside the picture`);
  check(await page.$eval('#screen', e => getComputedStyle(e).imageRendering) === 'pixelated',
        'the picture is scaled pixelated');

  await page.click('#full');
  const full = await page.waitForFunction(() => document.fullscreenElement?.id === 'picture',
                                          {timeout: 5000}).then(() => true, () => false);
  if (!check(full, 'Full screen puts the picture\'s container in full screen')) return;
  await page.waitForFunction(
      () => document.getElementById('screen').getBoundingClientRect().width !== 1280 ||
            document.getElementById('picture').clientWidth !== 1280,
      {timeout: 5000}).catch(() => {});
  const shown = await page.evaluate(() => {
    const box = document.getElementById('picture'), canvas = document.getElementById('screen');
    const rect = canvas.getBoundingClientRect();
    return {width: box.clientWidth, height: box.clientHeight, canvas: [rect.width, rect.height],
            left: rect.left, top: rect.top, background: getComputedStyle(box).backgroundColor,
            rendering: getComputedStyle(canvas).imageRendering};
  });
  const step = Math.floor(Math.min(shown.width / 640, shown.height / 480));
  check(step >= 1 && shown.canvas[0] === 640 * step && shown.canvas[1] === 480 * step,
        `full screen shows the largest whole step: ${JSON.stringify(shown)}`);
  check(shown.left === (shown.width - 640 * step) / 2 && shown.top === (shown.height - 480 * step) / 2 &&
            shown.background === 'rgb(0, 0, 0)' && shown.rendering === 'pixelated',
        `centred on black, pixelated: ${JSON.stringify(shown)}`);
  samePixels(await readCanvas(page), replayDisplays('large', typedMatrices(Example))[0], 0, 0,
             'the display in full screen');
  await page.evaluate(() => document.exitFullscreen());
  await page.waitForFunction(() => !document.fullscreenElement &&
                                   document.getElementById('screen').getBoundingClientRect()
                                       .width === 1280,
                             {timeout: 5000}).catch(() => fail('back to 2x after full screen'));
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
  check(bytes <= 120 * 1024, `the page is at most 120 KB: ${bytes} bytes`);
}

// As a browser without DecompressionStream and Uint8Array.fromBase64 runs it (Safari before 16.4,
// Firefox before 113, Chromium before 80): the page's own base64 decoding and inflater start the
// same program. Without WebAssembly the page says that it cannot run the program.
async function oldBrowsers() {
  const [expected] = replayDisplays('old', typedMatrices(Example));
  let page = await openPage('#1,2,-1,0.5', undefined, {before: () => {
    delete window.DecompressionStream;
    delete Uint8Array.fromBase64;
  }});
  await keyWait(page, 'graphics', 30000);
  check(await page.evaluate(() => !window.DecompressionStream && !Uint8Array.fromBase64),
        'the browser\'s inflater and base64 decoder were out of reach');
  samePixels(await readCanvas(page), expected, 0, 0, 'display from the page\'s own inflater');
  await page.close();

  page = await openPage('', undefined, {before: () => { delete window.WebAssembly; }});
  await page.waitForFunction(() => document.getElementById('note').textContent !== '',
                             {timeout: 10000, polling: 'mutation'});
  const note = await page.$eval('#note', e => e.textContent);
  check(note.startsWith('This browser cannot run the program'), `without WebAssembly: "${note}"`);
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
  await displayShown(page);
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
  await page.close();

  // A tablet waiting for a key with the on-screen keyboard's field focused (its caret hidden).
  page = await openPage('', undefined, {device: 'iPad Mini'});
  await keyWait(page, 'text');
  await page.tap('#screen');
  await new Promise(resolve => setTimeout(resolve, 2000));
  const waitingTouch = await cpuShare(10);

  const median = firstPrompt[firstPrompt.length >> 1];
  console.log(`figures: page ${size} bytes (${(size / 1024).toFixed(1)} KB), gzip -9 ${gzip} bytes ` +
              `(${(gzip / 1024).toFixed(1)} KB)`);
  console.log(`figures: navigation to first prompt drawn: median ${median.toFixed(1)} ms, ` +
              `min ${firstPrompt[0].toFixed(1)} ms, max ${firstPrompt.at(-1).toFixed(1)} ms (7 loads)`);
  console.log(`figures: browser CPU, empty page ${empty.toFixed(2)} %, waiting for a key ` +
              `${waiting.toFixed(2)} % (after a display ${waitingAfter.toFixed(2)} %), ` +
              `during the trace ${tracing.toFixed(2)} % of one core; a tablet waiting for a key ` +
              `with the on-screen keyboard's field focused ${waitingTouch.toFixed(2)} %`);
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
    const [expected] = replayDisplays('served', typedMatrices(Example));
    const page = await openPage('#1,2,-1,0.5', base);
    await keyWait(page, 'graphics', 30000);
    samePixels(await readCanvas(page), expected, 0, 0, 'display from a web server');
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

// ---- Accessibility, the clipboard, lessons, embedding ----

// The short and the long description of a matrix, as the native build writes them.
function described(a, b, c, d) {
  const [short, long] =
      execFileSync(describeTool, [a, b, c, d].map(String), {encoding: 'utf8'}).split('\n');
  return {short, long};
}

// The accessible name and description that Chromium gives the element at selector.
async function accessible(page, selector) {
  const session = await page.createCDPSession();
  try {
    const {root} = await session.send('DOM.getDocument', {depth: 0});
    const {nodeId} = await session.send('DOM.querySelector', {nodeId: root.nodeId, selector});
    const {nodes} = await session.send('Accessibility.getPartialAXTree',
                                       {nodeId, fetchRelatives: false});
    return {role: nodes[0].role?.value, name: nodes[0].name?.value ?? '',
            description: nodes[0].description?.value ?? ''};
  } finally {
    await session.detach();
  }
}

const AxeScript = path.join(path.dirname(fileURLToPath(import.meta.url)),
                            'node_modules/axe-core/axe.min.js');

// axe-core's WCAG 2.1 A and AA rules on the page: the violations, as "rule: targets".
async function axeViolations(page) {
  await page.addScriptTag({path: AxeScript});
  const violations = await page.evaluate(async () => (await axe.run(document, {
    runOnly: {type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa']},
  })).violations.map(v => `${v.id}: ${v.nodes.map(n => n.target.join(' ')).join(', ')}`));
  return violations;
}

// From the picture, the ids of the elements Tab gives the focus to until it leaves the page or
// comes back, and those of them that show it (an outline); then the ids Shift+Tab gives it to
// until it is back on the picture.
async function tabRound(page) {
  const focused = () => page.evaluate(() => {
    const e = document.activeElement, style = e && getComputedStyle(e);
    return {id: e?.id || '', shown: Boolean(style) && style.outlineStyle !== 'none' &&
                                    parseFloat(style.outlineWidth) >= 1};
  });
  await page.focus('#screen');
  const reached = [], shown = [], back = [];
  for (let i = 0; i < 12; ++i) {
    await page.keyboard.press('Tab');
    const {id, shown: visible} = await focused();
    if (!id || id === 'screen') break;
    reached.push(id);
    if (visible) shown.push(id);
  }
  for (let i = 0; i < 12; ++i) {
    await page.keyboard.down('Shift');
    await page.keyboard.press('Tab');
    await page.keyboard.up('Shift');
    const {id} = await focused();
    back.push(id);
    if (id === 'screen') break;
  }
  return {reached, shown, back};
}

async function accessibility() {
  const page = await openPage();
  await keyWait(page, 'text');
  check(await page.evaluate(() => document.documentElement.lang) === 'en', 'the page has lang="en"');
  check(await page.title() === 'matrix-plane', `the page's title: "${await page.title()}"`);
  check((await page.$eval('#help', e => e.textContent)).includes('Tab and Shift+Tab'),
        'the help line says how the focus leaves the picture');
  let violations = await axeViolations(page);
  check(!violations.length, `axe at the first prompt: ${violations.join('; ')}`);
  let canvas = await accessible(page, '#screen');
  check(canvas.role === 'image' && /text screen/.test(canvas.name) && canvas.description === '',
        `the picture at the prompt: ${JSON.stringify(canvas)}`);

  // The keyboard is never trapped in the picture: Tab reaches every control and Shift+Tab
  // comes back. Tab is no key of the program's: nothing was typed.
  // Every button shown and usable, in the page's order.
  const buttons = () => page.evaluate(() => [...document.querySelectorAll('button')]
      .filter(b => b.checkVisibility() && !b.disabled).map(b => b.id));
  const controls = await buttons();
  check(['stop', 'save', 'copy', 'describe'].every(id => controls.includes(id)),
        `the page's buttons: ${controls}`);
  let round = await tabRound(page);
  check(JSON.stringify(round.reached) === JSON.stringify(controls),
        `Tab from the picture reaches ${round.reached}`);
  check(JSON.stringify(round.back) === JSON.stringify([...controls].reverse().concat('screen')),
        `Shift+Tab comes back to the picture: ${round.back}`);
  check(JSON.stringify(round.shown) === JSON.stringify(controls),
        `each control shows its focus: ${round.shown}`);
  for (const id of round.reached) {
    const control = await accessible(page, '#' + id);
    check(control.name !== '', `#${id} has an accessible name`);
  }
  check((await mirror(page))[0] === 'Enter first row of matrix:', 'Tab typed nothing');

  // A tab in pasted text still separates the numbers; what the live region says during the
  // display, every change of it.
  await page.evaluate(() => {
    window.said = [];
    new MutationObserver(() => window.said.push(document.getElementById('said').textContent))
        .observe(document.getElementById('said'), {childList: true, characterData: true,
                                                    subtree: true});
    const data = new DataTransfer();
    data.setData('text/plain', '1\t2\r\n-1\t0.5\r\n');
    document.getElementById('screen').dispatchEvent(
        new ClipboardEvent('paste', {clipboardData: data, bubbles: true}));
  });
  await displayShown(page);
  violations = await axeViolations(page);
  check(!violations.length, `axe during a display: ${violations.join('; ')}`);
  await keyWait(page, 'graphics', 30000);
  const {short, long} = described(1, 2, -1, 0.5);
  canvas = await accessible(page, '#screen');
  check(canvas.name === short, `the picture's name after the display: "${canvas.name}"`);
  check(canvas.description === long, `the picture's description: "${canvas.description}"`);
  const said = await page.evaluate(() => window.said);
  check(JSON.stringify(said) === JSON.stringify([
          'The display begins; a key hurries its trace.',
          short + ' The trace is complete: press a key to continue.']),
        `said during the display, once each: ${JSON.stringify(said)}`);
  // Describe shows the long text to everybody.
  check(!(await page.$eval('#description', e => e.checkVisibility())), 'the description starts folded');
  await page.click('#describe');
  check(await page.$eval('#description', e => e.checkVisibility() && e.textContent) === long,
        'Describe shows the long description');
  check(await page.$eval('#describe', e => e.getAttribute('aria-expanded')) === 'true',
        'Describe says it is expanded');

  // Back at the prompt the picture says so again; then the end is said with its status.
  await page.keyboard.type('x');
  await keyWait(page, 'text');
  canvas = await accessible(page, '#screen');
  check(/text screen/.test(canvas.name) && canvas.description === '',
        `the picture back at the prompt: ${JSON.stringify(canvas)}`);
  await typeLine(page, '0 0 0 0');
  await ended(page);
  await page.waitForFunction(() => document.getElementById('said').textContent ===
                                       'The program ended with exit status 0.',
                             {timeout: 5000, polling: 'mutation'})
      .catch(() => fail('the end was not said with its status'));
  violations = await axeViolations(page);
  check(!violations.length, `axe after the end: ${violations.join('; ')}`);
  const after = await buttons();
  check(after.includes('again') && !after.includes('stop'), `the buttons after the end: ${after}`);
  round = await tabRound(page);
  check(JSON.stringify(round.reached) === JSON.stringify(after),
        `after the end Tab from the picture reaches ${round.reached}`);
  check(JSON.stringify(round.back) === JSON.stringify([...after].reverse().concat('screen')),
        `and Shift+Tab comes back to the picture: ${round.back}`);

  // Buttons pressed from the keyboard that go away hand the focus on: Run again to the picture,
  // Stop to Run again.
  await page.focus('#again');
  await page.keyboard.press('Enter');
  await keyWait(page, 'text');
  check(await page.evaluate(() => document.activeElement.id) === 'screen',
        'after Run again from the keyboard the picture has the focus');
  await page.focus('#stop');
  await page.keyboard.press('Enter');
  await ended(page);
  check(await page.evaluate(() => document.activeElement.id) === 'again',
        'after Stop from the keyboard Run again has the focus');
}

// Copy picture puts Save picture's PNG on the clipboard; without a clipboard the note says so.
async function copy() {
  await allowClipboard();
  const page = await openPage('#1,2,-1,0.5');
  const downloaded = await keepDownloads(page);
  await keyWait(page, 'graphics', 30000);
  await page.click('#save');
  await page.click('#copy');
  await page.waitForFunction(() => document.getElementById('note').textContent ===
                                       'The picture is on the clipboard.',
                             {timeout: 10000, polling: 'mutation'})
      .catch(() => fail('Copy picture did not say it copied'));
  const copied = await page.evaluate(async () => {
    for (const item of await navigator.clipboard.read()) {
      if (!item.types.includes('image/png')) continue;
      const bytes = new Uint8Array(await (await item.getType('image/png')).arrayBuffer());
      let text = '';
      for (let i = 0; i < bytes.length; i += 0x8000)
        text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
      return btoa(text);
    }
    return null;
  });
  if (!check(copied !== null, 'the clipboard holds a PNG')) return;
  const file = await downloaded();
  if (!check(file !== null, 'Save picture downloads a PNG')) return;
  // The browser writes the clipboard's PNG itself, from the picture's pixels.
  const saved = decodePng(file.bytes);
  const pasted = decodePng(Buffer.from(copied, 'base64'));
  check(pasted.width === saved.width && pasted.height === saved.height,
        `the copied picture is ${pasted.width}x${pasted.height}`);
  samePixels(pasted, saved, 0, 0, 'the copied picture against the saved one');

  // Where the browser has no clipboard for pictures the note says so, and Save is offered.
  await page.evaluate(() => Object.defineProperty(navigator, 'clipboard', {value: undefined}));
  await page.click('#copy');
  const note = await page.$eval('#note', e => e.textContent);
  check(note.startsWith('The browser did not let the page copy the picture') &&
            note.includes('Save picture'),
        `without a clipboard: "${note}"`);
}

// A link with a lesson: each display in turn, pixel for pixel, typed at the prompt after the one
// before; a malformed matrix as typed; Run again types the lesson again.
async function lesson() {
  const matrices = [['1 0', '0 1'], ['0 -1', '1 0'], ['1 1', '0 1']];
  const expected = replayDisplays('lesson', typedMatrices(matrices));
  // Each display hurried by a key once it shows (its final picture is the same).
  const hurried = async (page, note) => {
    await page.waitForFunction(
        n => document.getElementById('mirror').firstChild.textContent === 'Graphics screen:' &&
             document.getElementById('note').textContent === n,
        {timeout: 10000, polling: 'mutation'}, note);
    await page.keyboard.type('h');
    await keyWait(page, 'graphics');
  };
  let page = await openPage('#1,0,0,1;0,-1,1,0;1,1,0,1');
  for (let k = 0; k < matrices.length; ++k) {
    await hurried(page, `matrix ${k + 1} of 3`);
    samePixels(await readCanvas(page), expected[k], 0, 0, `the lesson's display ${k + 1}`);
    const note = await page.$eval('#note', e => e.textContent);
    check(note === `matrix ${k + 1} of 3`, `display ${k + 1}'s note: "${note}"`);
    await page.keyboard.type('x');
  }
  // After the lesson the user types.
  await keyWait(page, 'text');
  await typeLine(page, '0 0 0 0');
  check((await ended(page)).status === '0', 'the lesson, then four zeros: status 0');
  await page.close();

  page = await openPage('#1,0,0,1;1,x,0,1');
  await hurried(page, 'matrix 1 of 2');
  await page.keyboard.type('x');
  let end = await ended(page);
  check(end.status === '106' && end.output.includes('Runtime error 106'),
        `a malformed second matrix: status ${end.status}`);
  check(await page.$eval('#note', e => e.textContent) === 'matrix 2 of 2',
        'the note names the malformed matrix');
  await page.click('#again');
  await page.waitForFunction(
      () => document.getElementById('mirror').firstChild.textContent === 'Graphics screen:' &&
            document.getElementById('note').textContent === 'matrix 1 of 2',
      {timeout: 10000, polling: 'mutation'}).catch(() => fail('Run again typed no lesson'));
  await page.close();

  // Not groups of four tokens: nothing typed, the note says why.
  page = await openPage('#1,0,0,1;0,1');
  await keyWait(page, 'text');
  check((await page.$eval('#note', e => e.textContent)).includes('not four numbers'),
        'a malformed lesson is noted');
  check((await mirror(page))[0] === 'Enter first row of matrix:', 'and nothing is typed');
}

// The example course page (build-web/embed-example.html): three frames, each its own display;
// keys go only to the frame clicked; the frames tell the page their state and obey its buttons.
async function embedding() {
  const example = path.join(path.dirname(pagePath), 'embed-example.html');
  const page = await browser.newPage();
  await page.setViewport({width: 1400, height: 1000});
  keepErrors(page, pageErrors);
  // Kept in the host page only: the messages it receives and the keys that reach it.
  await page.evaluateOnNewDocument(() => {
    if (window.top !== window) return;
    window.received = [];
    window.hostKeys = 0;
    addEventListener('message', e => {
      const frame = [...document.querySelectorAll('iframe')].findIndex(
          f => f.contentWindow === e.source);
      received.push({frame, ...e.data});
    });
    addEventListener('keydown', () => ++hostKeys);
  });
  await page.goto('file://' + example, {timeout: 30000});
  const frames = [];
  for (const element of await page.$$('iframe')) frames.push(await element.contentFrame());
  if (!check(frames.length === 3, `three frames: ${frames.length}`)) return;

  const inFrame = (k, fn, ...args) => frames[k].evaluate(fn, ...args);
  const frameWait = (k, screen, timeout = 30000) => keyWait(frames[k], screen, timeout);
  const frameCanvas = async k => canvasFromPage(await inFrame(k, canvasInPage));
  const events = k => page.evaluate(
      frame => received.filter(m => m.frame === frame).map(m => m.event + (m.status ?? '')), k);
  const waitEvents = (k, count) => page.waitForFunction(
      (frame, n) => received.filter(m => m.frame === frame).length >= n,
      {timeout: 30000, polling: 100}, k, count);

  const lesson = [['0 -1', '1 0'], ['1 1', '0 1'], ['1 0.5', '2 1']];
  for (let k = 0; k < 3; ++k) {
    const [expected] = replayDisplays(`frame-${k}`, typedMatrices([lesson[k]]));
    await frameWait(k, 'graphics');
    samePixels(await frameCanvas(k), expected, 0, 0, `frame ${k + 1}'s display`);
    check(JSON.stringify(await events(k)) === JSON.stringify(['display', 'complete']),
          `frame ${k + 1} told the page: ${await events(k)}`);
  }

  // In a 4:3 frame the picture and every control are in view without scrolling.
  for (let k = 0; k < 3; ++k) {
    const out = await inFrame(k, () => ['screen', 'stop', 'save', 'copy', 'describe'].filter(id => {
      const box = document.getElementById(id).getBoundingClientRect();
      return box.top < 0 || box.left < 0 || box.bottom > innerHeight || box.right > innerWidth;
    }));
    check(!out.length, `frame ${k + 1}: out of view: ${out}`);
  }

  // A click gives frame 1 the keyboard; its keys reach neither the others nor the page.
  await frames[0].click('#screen');
  await page.keyboard.type('x');
  await frameWait(0, 'text');
  await page.keyboard.type('2 0', {delay: 2});
  await frames[0].waitForFunction(
      () => document.getElementById('mirror').firstChild.textContent.endsWith('2 0'),
      {timeout: 5000, polling: 'mutation'}).catch(() => fail('frame 1 did not get the keys'));
  for (const k of [1, 2]) {
    check(await inFrame(k, () => document.getElementById('mirror').firstChild.textContent) ===
              'Graphics screen:' && await inFrame(k, () => document.body.dataset.wait) === 'key',
          `frame ${k + 1} still shows its display`);
  }
  check(await page.evaluate(() => hostKeys) === 0, 'no key reached the host page');
  // Tab leaves the frame for the page's own controls.
  let left = false;
  for (let i = 0; i < 8 && !left; ++i) {
    await page.keyboard.press('Tab');
    left = await page.evaluate(() => document.activeElement?.tagName === 'BUTTON');
  }
  check(left, 'Tab leaves the frame for the page\'s buttons');

  // The page's buttons: a matrix typed into frame 2 (a key, then its rows), Stop and Run again
  // for frame 3.
  await page.click('button[data-frame="1"][data-rows]');
  await waitEvents(1, 4);
  await frameWait(1, 'graphics');
  samePixels(await frameCanvas(1), replayDisplays('typed', typedMatrices([['1 2', '0 1']]))[0], 0,
             0, 'frame 2 after the page typed 1 2 / 0 1');
  check(JSON.stringify(await events(1)) ===
            JSON.stringify(['display', 'complete', 'display', 'complete']),
        `frame 2 told the page: ${await events(1)}`);
  await page.click('button[data-frame="2"][data-command="stop"]');
  await waitEvents(2, 3);
  check(JSON.stringify(await events(2)) === JSON.stringify(['display', 'complete', 'ended255']),
        `frame 3 stopped: ${await events(2)}`);
  check(await inFrame(2, () => document.body.dataset.status) === '255', 'frame 3 ended with 255');
  await page.click('button[data-frame="2"][data-command="run-again"]');
  await waitEvents(2, 5);
  check(JSON.stringify((await events(2)).slice(3)) === JSON.stringify(['display', 'complete']),
        `frame 3 ran again: ${await events(2)}`);

  // Only the page holding a frame commands it: a frame, or the frame itself, is ignored, and so
  // is anything but the commands.
  await inFrame(0, () => {
    parent.frames[1].postMessage({type: 'matrix-plane', command: 'stop'}, '*');
    postMessage({type: 'matrix-plane', command: 'stop'}, '*');
  });
  await page.evaluate(() => {
    const frame = document.querySelectorAll('iframe')[1].contentWindow;
    for (const message of [{type: 'other', command: 'stop'}, {command: 'stop'}, 'stop',
                           {type: 'matrix-plane', command: 'Stop'},
                           {type: 'matrix-plane', command: 'type', text: 7}])
      frame.postMessage(message, '*');
  });
  await new Promise(resolve => setTimeout(resolve, 500));  // the messages' delivery, not a timing
  for (const k of [0, 1])
    check(await inFrame(k, () => document.body.dataset.state) === 'running',
          `frame ${k + 1} ignored messages not from its page`);
}

// Not a test: the memory of embedded displays for docs/benchmarks.md: host pages of 1 and 3
// frames of the page at a finished display against the same of a one-line page, the renderer's
// JavaScript heap after a collection, and each frame's WebAssembly memory.
async function embedMemory() {
  const dir = path.dirname(pagePath);
  fs.writeFileSync(path.join(dir, 'memory-line.html'),
                   '<!doctype html><html lang="en"><title>Line</title><p>One line.</p></html>');
  const measure = async (frames, src) => {
    const file = path.join(dir, `memory-host-${frames}.html`);
    fs.writeFileSync(file, '<!doctype html><html lang="en"><title>Host</title><body>' +
        Array.from({length: frames}, () =>
            `<iframe src="${src}" style="width:660px;height:560px"></iframe>`).join('') +
        '</body></html>');
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport({width: 2000, height: 1200});
    // Each frame keeps the memories of the instances it makes.
    await page.evaluateOnNewDocument(() => {
      window.wasmMemories = [];
      const instantiate = WebAssembly.instantiate;
      WebAssembly.instantiate = function(...args) {
        return instantiate.apply(this, args).then(result => {
          for (const value of Object.values((result.instance ?? result).exports))
            if (value instanceof WebAssembly.Memory) wasmMemories.push(value);
          return result;
        });
      };
    });
    await page.goto('file://' + file, {timeout: 30000});
    const wasm = [];
    for (const element of await page.$$('iframe')) {
      const frame = await element.contentFrame();
      if (src.startsWith('matrix-plane')) {
        await keyWait(frame, 'graphics', 30000);
        wasm.push(...await frame.evaluate(() => wasmMemories.map(m => m.buffer.byteLength)));
      } else {
        await frame.waitForFunction(() => document.readyState === 'complete', {timeout: 30000});
      }
    }
    const session = await page.createCDPSession();
    await session.send('HeapProfiler.collectGarbage');
    const heap = (await session.send('Runtime.getHeapUsage')).usedSize;
    await context.close();
    fs.rmSync(file);
    return {heap, wasm};
  };
  const MiB = bytes => (bytes / 1048576).toFixed(2);
  for (let run = 0; run < 3; ++run) {
    const line1 = await measure(1, 'memory-line.html'), line3 = await measure(3, 'memory-line.html');
    const one = await measure(1, 'matrix-plane.html#1,2,-1,0.5');
    const three = await measure(3, 'matrix-plane.html#1,2,-1,0.5');
    console.log(`memory run ${run + 1}: JS heap per embedded display over a one-line frame: ` +
                `1 frame ${MiB(one.heap - line1.heap)} MiB, 3 frames ` +
                `${MiB((three.heap - line3.heap) / 3)} MiB each; WebAssembly memory per frame ` +
                `${[...new Set([...one.wasm, ...three.wasm].map(MiB))].join(', ')} MiB ` +
                `(${three.wasm.length} memories in 3 frames)`);
  }
  fs.rmSync(path.join(dir, 'memory-line.html'));
}

// The tests, one ctest case each (tests/e2e/canvas.cmake asks for them with --list); then what
// else this file does with the same machinery.
const Cases = {displays, prompts, endings, save, link, served, robustness, 'page-size': pageSize,
               'old-browsers': oldBrowsers, touch, 'touch-keys': touchKeys,
               'small-screen': smallScreen, 'large-screen': largeScreen, accessibility, copy,
               lesson, embedding};
const Uses = {...Cases, figures, screenshot, 'embed-memory': embedMemory};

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
