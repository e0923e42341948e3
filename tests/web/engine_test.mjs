// The web page in each browser engine: one table of keyboard-only cases, run in WebKit (Safari's
// engine, through WebKitGTK's WebDriver) and Firefox ESR (and Chromium, which page_test.mjs
// covers more deeply), the canvas read back and compared pixel for pixel with the native replay
// tool and the shared text rasteriser.
//
//   node engine_test.mjs ENGINE CASE --page HTML --replay REPLAY_TOOL --helper TEXT_PICTURE_HELPER
//   node engine_test.mjs --list     the cases (the keys of Cases below), one a line
//
// ENGINE: webkit, firefox or chromium; CASE: one of Cases below. The page is loaded as a copy with
// an error catcher first in its head (WebKit's driver reports no errors of its own), served from
// 127.0.0.1 or opened from disk. Exit status 0 when the case passes, 1 when it fails, 77 when the
// engine is not installed. Every wait is bounded; the browser's processes end on every path.
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import {pathToFileURL} from 'node:url';

import {EngineNames, ErrorCatcher, startEngine} from './engines.mjs';
import {canvasFromPage, canvasInPage, endState, firstRowIs, hasEnded, mirrorRows, nativeTools,
        pixelDifferences, typedMatrices, waitsForKey} from './pictures.mjs';

// ---- The cases: t is the test's context (see run below) ----

const FirstPrompt = 'Enter first row of matrix: ';

const Cases = {
  // The first prompt, in the mirror and on the canvas as the shared rasteriser draws it; echo,
  // editing and typed Latin-1 text; Esc erases the line; Enter gives the second prompt.
  async prompt(t) {
    await t.open(t.served);
    await t.keyWait('text');
    let rows = await t.page.evaluate(mirrorRows);
    t.check(rows[0] === FirstPrompt.trimEnd(), `the first prompt in the mirror: "${rows[0]}"`);
    t.check(await t.page.evaluate(() => document.getElementById('mirror')
                                            .getAttribute('aria-live')) === 'polite',
            'the mirror is a live region');
    const canvas = await t.readCanvas();
    t.check(canvas.width === 640 && canvas.height === 480, 'the canvas is 640x480');
    t.samePixels(canvas, t.native.textPicture('prompt', [], 0, FirstPrompt.length), 0, 40,
                 'the first prompt');
    const black = {width: 640, height: 40, rgba: Buffer.alloc(640 * 40 * 4)};
    for (let i = 3; i < black.rgba.length; i += 4) black.rgba[i] = 255;
    t.samePixels(canvas, black, 0, 0, 'the bar above the text screen');
    t.samePixels(canvas, black, 0, 440, 'the bar below the text screen');

    // Backspace takes back a character; é is a key of its own; F1 and a cursor key have no
    // character and the line input ignores them.
    await t.page.type('12');
    await t.page.press('Backspace');
    await t.page.type('é3 ');
    await t.page.press('F1');
    await t.page.press('ArrowUp');
    await t.page.type('4');
    const line = FirstPrompt + '1é3 4';
    if (!(await t.page.waitFor(firstRowIs, [line], 10000)))
      t.fail(`the echo in the mirror: "${(await t.page.evaluate(mirrorRows))[0]}"`);
    t.samePixels(await t.readCanvas(), t.native.textPicture('echo', ['text 1\\xe93 4'], 0,
                                                            line.length),
                 0, 40, 'the echoed line');

    await t.page.press('Escape');
    await t.typeLine('1 2');
    await t.keyWait('text');
    rows = await t.page.evaluate(mirrorRows);
    t.check(rows[0] === FirstPrompt + '1 2' && rows[1] === 'Enter 2nd row of matrix:',
            `Esc erased the line, then the second prompt: "${rows[0]}" / "${rows[1]}"`);
  },

  // Two whole displays pixel for pixel: one waited out, one hurried by a key; four zeros end the
  // program with status 0 and nothing on standard output.
  async display(t) {
    const matrices = [['1 2', '-1 0.5'], ['1e6 -3e5', '0.70710678 7']];
    const expected = t.native.displays('display', typedMatrices(matrices));
    t.check(expected.length === matrices.length, `the replay tool's displays: ${expected.length}`);
    await t.open(t.served);
    for (let k = 0; k < matrices.length; ++k) {
      await t.keyWait('text');
      await t.typeLine(matrices[k][0]);
      await t.typeLine(matrices[k][1]);
      if (k > 0) await t.page.type('h');
      await t.keyWait('graphics');
      t.samePixels(await t.readCanvas(), expected[k], 0, 0,
                   `display ${k + 1} (${matrices[k].join(' / ')})${k > 0 ? ', hurried' : ''}`);
      await t.page.type('x');
    }
    await t.keyWait('text');
    await t.typeLine('0 0 0 0');
    const end = await t.ended();
    t.check(end.status === '0' && end.output === '' &&
            end.text === 'The program ended with exit status 0.',
            `four zeros: status ${end.status}, "${end.text}", output "${end.output}"`);
  },

  // Run-time error 106 with its line; Run again; Stop and Ctrl+Break (Ctrl+Pause) at the prompt
  // and Stop during a display, each status 255, "^C" at the cursor.
  async endings(t) {
    await t.open(t.served);
    await t.keyWait('text');
    await t.typeLine('1..2');
    let end = await t.ended();
    t.check(end.status === '106' && end.text.includes('106'), `malformed number: ${end.status}`);
    t.check(end.output.trim() === 'Runtime error 106 at 0000:0064.',
            `its standard output: "${end.output}"`);
    t.check(end.again, 'Run again is offered');
    t.check((await t.page.evaluate(mirrorRows))[0] === FirstPrompt + '1..2',
            'the final screen stays');

    await t.page.click('#again');
    await t.keyWait('text');
    let rows = await t.page.evaluate(mirrorRows);
    t.check(rows[0] === FirstPrompt.trimEnd() && rows[1] === '', 'Run again: a fresh start');
    t.check(await t.page.evaluate(() => document.getElementById('ended').hidden),
            'Run again: the end status is gone');
    await t.page.click('#stop');
    end = await t.ended();
    rows = await t.page.evaluate(mirrorRows);
    t.check(end.status === '255' && rows[0] === FirstPrompt + '^C',
            `Stop at the prompt: status ${end.status}, "${rows[0]}"`);

    await t.page.click('#again');
    await t.keyWait('text');
    await t.page.type('5');
    await t.page.press('Pause', ['Control']);
    end = await t.ended();
    rows = await t.page.evaluate(mirrorRows);
    t.check(end.status === '255' && rows[0] === FirstPrompt + '5^C',
            `Ctrl+Pause at the prompt: status ${end.status}, "${rows[0]}"`);

    await t.page.click('#again');
    await t.keyWait('text');
    await t.typeLine('1 2');
    await t.typeLine('3 4');
    if (!(await t.page.waitFor(firstRowIs, ['Graphics screen:'], 30000)))
      t.fail('no display for 1 2 / 3 4');
    await t.page.click('#stop');
    end = await t.ended();
    t.check(end.status === '255', `Stop during the display: status ${end.status}`);
  },

  // From disk (file://), a link's matrix shown at once, as typed (hurried by a key).
  async disk(t) {
    const [expected] = t.native.displays('disk', typedMatrices([['1 2', '-1 0.5']]));
    await t.open(t.onDisk + '#1,2,-1,0.5');
    if (!(await t.page.waitFor(firstRowIs, ['Graphics screen:'], 60000)))
      t.fail('no display from the link #1,2,-1,0.5');
    await t.page.type('h');
    await t.keyWait('graphics');
    t.samePixels(await t.readCanvas(), expected, 0, 0, 'the display from the link #1,2,-1,0.5');
    t.check(await t.page.evaluate(() => document.getElementById('note').textContent) === '',
            'no note for a good link');
  },
};

// ---- Running one case ----

const args = process.argv.slice(2);
const [engineName, caseName] = args;
if (engineName === '--list') {
  process.stdout.write(Object.keys(Cases).join('\n') + '\n');
  process.exit(0);
}
const option = name => {
  const i = args.indexOf(name);
  return i > 0 ? args[i + 1] : undefined;
};

async function run(work) {
  if (!EngineNames.includes(engineName) || !Cases[caseName]) {
    console.error(`usage: node engine_test.mjs ${EngineNames.join('|')} ` +
                  `${Object.keys(Cases).join('|')} --page HTML --replay TOOL --helper HELPER`);
    return 2;
  }
  const pagePath = path.resolve(option('--page') ?? '');
  if (!fs.existsSync(pagePath)) {
    console.log(`no page at ${pagePath} (scripts/web builds it)`);
    return 77;
  }
  const problems = [];
  const fail = message => {
    problems.push(message);
    console.log('FAIL ' + message);
  };
  const check = (condition, message) => {
    if (!condition) fail(message);
    return condition;
  };

  // The copy with the catcher, on disk and from a server on a port of the kernel's choosing.
  const original = fs.readFileSync(pagePath, 'utf8');
  const html = original.replace(/<head[^>]*>/i, head => head + '\n' + ErrorCatcher);
  if (html === original) throw new Error(`${pagePath} has no <head> for the error catcher`);
  const copy = path.join(work, 'matrix-plane.html');
  fs.writeFileSync(copy, html);
  const server = http.createServer((request, response) => {
    if (request.url !== '/matrix-plane.html') {
      fail('a request the page should not make: ' + request.url);
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {'Content-Type': 'text/html; charset=utf-8'}).end(html);
  });
  await new Promise(resolve => server.listen(0, '127.0.0.1', resolve));

  try {
    engine = await startEngine(engineName, work);
    if (!engine) return 77;
    console.log(`${engineName}: ${engine.version}`);
    const native = nativeTools(option('--replay'), option('--helper'), work);
    const t = {
      page: engine,
      native,
      check,
      fail,
      served: `http://127.0.0.1:${server.address().port}/matrix-plane.html`,
      onDisk: pathToFileURL(copy).href,
      open: url => engine.open(url),
      samePixels: (canvas, picture, x, y, what) => {
        const differences = pixelDifferences(canvas, picture, x, y);
        return check(differences === null, `${what}: ${differences}`);
      },
      readCanvas: async () => canvasFromPage(await engine.evaluate(canvasInPage)),
      typeLine: async text => {
        await engine.type(text);
        await engine.press('Enter');
      },
      // Generous: a loaded two-core machine runs several browsers at once.
      keyWait: async screen => {
        if (!(await engine.waitFor(waitsForKey, [screen], 60000)))
          throw new Error(`the program did not wait for a key on the ${screen} screen in 60 s; ` +
                          `the mirror: "${(await engine.evaluate(mirrorRows))[0]}"`);
      },
      ended: async () => {
        if (!(await engine.waitFor(hasEnded, [], 60000)))
          throw new Error('the program did not end in 60 s');
        return engine.evaluate(endState);
      },
    };
    await Cases[caseName](t);
  } finally {
    if (engine) {
      const closing = engine;
      engine = null;
      await closing.close();
      for (const error of closing.errors) fail(error);
    }
    server.close();
  }
  return problems.length ? 1 : 0;
}

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'matrix-plane-engine-'));
let engine = null;

// Ends the browser and leaves with status 1, however the case stands.
let abandoned = null;
function abandon(message) {
  if (abandoned) return;
  console.log(message);
  const closing = engine;
  engine = null;
  const bounded = new Promise(resolve => setTimeout(resolve, 20000));
  abandoned = Promise.race([closing?.close(), bounded]).finally(() => {
    fs.rmSync(work, {recursive: true, force: true});
    process.exit(1);
  });
}
// The whole case is bounded too, whatever hangs (the ctest limit is above it); a test runner's
// signal ends the browser as well.
const limit = setTimeout(() => abandon('FAIL the case did not finish in 240 s'), 240000);
for (const signal of ['SIGTERM', 'SIGINT', 'SIGHUP'])
  process.on(signal, () => abandon(`FAIL ended by ${signal}`));
let status = 1;
try {
  status = await run(work);
} catch (error) {
  console.log('FAIL ' + (error.stack || error));
  status = 1;
} finally {
  clearTimeout(limit);
  if (abandoned) await abandoned;  // it leaves once the browser is gone
  fs.rmSync(work, {recursive: true, force: true});
}
console.log(`${engineName} ${caseName}: ` +
            (status === 0 ? 'passed' : status === 77 ? 'skipped' : 'FAILED'));
process.exit(status);
