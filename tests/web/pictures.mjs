// What the page's tests compare the canvas with: PNG files read back, and the native replay tool
// and text rasteriser run on the same keys; and what they look at in the page. Shared by
// page_test.mjs and engine_test.mjs.
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

// ---- PNG files (8-bit palette or RGBA, as our encoder and the browsers write them) ----

export function decodePng(bytes) {
  let pos = 8;
  let width = 0, height = 0, colourType = 0, palette = null;
  const data = [];
  while (pos < bytes.length) {
    const length = bytes.readUInt32BE(pos);
    const type = bytes.toString('latin1', pos + 4, pos + 8);
    const body = bytes.subarray(pos + 8, pos + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8) throw new Error('only 8-bit PNGs are read here');
      colourType = body[9];
    } else if (type === 'PLTE') {
      palette = body;
    } else if (type === 'IDAT') {
      data.push(body);
    }
    pos += 12 + length;
  }
  const channels = {3: 1, 2: 3, 6: 4}[colourType];
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const lines = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? lines[y * stride + x - channels] : 0;
      const b = y > 0 ? lines[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? lines[(y - 1) * stride + x - channels] : 0;
      let value = line[x];
      if (filter === 1) value += a;
      else if (filter === 2) value += b;
      else if (filter === 3) value += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        value += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      lines[y * stride + x] = value & 255;
    }
  }
  const rgba = Buffer.alloc(width * height * 4);
  for (let i = 0; i < width * height; ++i) {
    if (channels === 1) {
      palette.copy(rgba, i * 4, lines[i] * 3, lines[i] * 3 + 3);
    } else {
      lines.copy(rgba, i * 4, i * channels, i * channels + 3);
    }
    rgba[i * 4 + 3] = channels === 4 ? lines[i * 4 + 3] : 255;
  }
  return {width, height, rgba};
}

// Compares picture with the part of the canvas at (x, y): null when they are the same, else how
// many pixels differ and the first few of them.
export function pixelDifferences(canvas, picture, x, y) {
  let differ = 0;
  const examples = [];
  for (let row = 0; row < picture.height; ++row) {
    for (let column = 0; column < picture.width; ++column) {
      const a = ((y + row) * canvas.width + x + column) * 4;
      const b = (row * picture.width + column) * 4;
      if (canvas.rgba.compare(picture.rgba, b, b + 4, a, a + 4) !== 0) {
        if (examples.length < 3)
          examples.push(`(${column},${row}) canvas ${[...canvas.rgba.subarray(a, a + 3)]} ` +
                        `expected ${[...picture.rgba.subarray(b, b + 3)]}`);
        ++differ;
      }
    }
  }
  return differ === 0 ? null : `${differ} pixels differ, e.g. ${examples.join('; ')}`;
}

// ---- Run in the page ----

// The text screen's rows as the mirror (the screen reader's copy) holds them.
export const mirrorRows = () =>
  [...document.getElementById('mirror').children].map(r => r.textContent);

export const firstRowIs = text => document.getElementById('mirror').firstChild.textContent === text;

// The program waits for a key on the given screen ('text' or 'graphics').
export const waitsForKey = screen => document.body.dataset.wait === 'key' &&
    (document.getElementById('mirror').firstChild.textContent === 'Graphics screen:') ===
        (screen === 'graphics');

export const hasEnded = () => document.body.dataset.state === 'ended';

// What the page shows once the program ended.
export const endState = () => ({
  status: document.body.dataset.status,
  text: document.getElementById('status').textContent,
  output: document.getElementById('output').textContent,
  again: !document.getElementById('ended').hidden,
});

// The canvas's pixels as base64 (JSON carries them from any browser).
export function canvasInPage() {
  const canvas = document.getElementById('screen');
  const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  let text = '';
  for (let i = 0; i < pixels.length; i += 0x8000)
    text += String.fromCharCode.apply(null, pixels.subarray(i, i + 0x8000));
  return {width: canvas.width, height: canvas.height, data: btoa(text)};
}

export const canvasFromPage = ({width, height, data}) =>
  ({width, height, rgba: Buffer.from(data, 'base64')});

// ---- The native tools ----

// The replay tool's keys for matrices ([first row, second row] each) typed at the prompts, each
// display left by a key, then four zeros.
export const typedMatrices = matrices => [
  ...matrices.flatMap(([first, second]) => [`text ${first}\\r`, `text ${second}\\r`, 'text x']),
  'text 0 0 0 0\\r',
];

// The replay tool and the text rasteriser's helper, writing into the folder work.
export function nativeTools(replayTool, textHelper, work) {
  // Runs the replay tool on keys (lines of its keys file); returns its output folder.
  function replay(name, keys) {
    const dir = path.join(work, name);
    const file = dir + '.keys';
    fs.writeFileSync(file, keys.join('\n') + '\n');
    try {
      execFileSync(replayTool, ['--keys', file, '--out', dir],
                   {stdio: ['ignore', 'ignore', 'pipe']});
    } catch (error) {
      if (error.status !== 2) throw error;  // 2: the keys ran out, as intended for a screen
    }
    return dir;
  }

  // The text screen after keys, the cursor at (cursorRow, cursorColumn), as the canvas shows it.
  function textPicture(name, keys, cursorRow, cursorColumn) {
    const dir = replay(name, keys);
    const png = path.join(dir, 'text.png');
    execFileSync(textHelper, [path.join(dir, 'screen.txt'), String(cursorRow),
                              String(cursorColumn), png]);
    return decodePng(fs.readFileSync(png));
  }

  // The pictures of the replay tool's displays for keys, in order.
  function displays(name, keys) {
    const dir = replay(name, keys);
    const pictures = [];
    for (let n = 1; fs.existsSync(path.join(dir, `display-${n}.png`)); ++n)
      pictures.push(decodePng(fs.readFileSync(path.join(dir, `display-${n}.png`))));
    return pictures;
  }

  return {replay, textPicture, displays};
}
