// The web page's first prompt in each browser engine: the time from navigation (performance.now()
// is zero there) to the first prompt drawn on the canvas, which the page records itself, over
// several loads of the page from disk, one engine after the other; and, as a check on the
// engines' time origins, from the moment the driver was asked to navigate (the same machine's
// clock, performance.timeOrigin in the page). A benchmark, not a test.
//   node tools/bench_page_start.mjs [--page HTML] [--loads N] [--engines webkit,firefox,chromium]
// Needs tests/web/node_modules (npm ci there) for Firefox and Chromium.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {pathToFileURL} from 'node:url';

import {startEngine} from '../tests/web/engines.mjs';

const args = process.argv.slice(2);
const option = (name, otherwise) => {
  const i = args.indexOf(name);
  return i >= 0 ? args[i + 1] : otherwise;
};
const page = path.resolve(option('--page', 'build-web/matrix-plane.html'));
const loads = Number(option('--loads', '9'));
const engines = option('--engines', 'webkit,firefox,chromium').split(',');
if (!fs.existsSync(page)) {
  console.error(`no page at ${page} (scripts/web builds it)`);
  process.exit(1);
}

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'matrix-plane-bench-'));
let engine = null;
const limit = setTimeout(async () => {
  console.error('the benchmark did not finish in 10 minutes');
  await engine?.close();
  process.exit(1);
}, 600000);

const prompted = () => document.body.dataset.wait === 'key' && window.matrixPlanePrompt > 0;
const median = sorted => sorted.length % 2 ? sorted[sorted.length >> 1]
    : (sorted[sorted.length / 2 - 1] + sorted[sorted.length / 2]) / 2;

let status = 0;
try {
  console.log(`${path.basename(page)}: ${fs.statSync(page).size} bytes; ${loads} loads ` +
              `from file:// each; ${os.cpus().length} CPUs, load ${os.loadavg()[0].toFixed(1)}`);
  for (const name of engines) {
    engine = await startEngine(name, work);
    if (!engine) continue;
    const times = [], asked = [];
    for (let i = 0; i < loads; ++i) {
      const sent = await engine.open(pathToFileURL(page).href);
      if (!(await engine.waitFor(prompted, [], 60000)))
        throw new Error(`${name}: no first prompt in 60 s`);
      const [prompt, origin] = await engine.evaluate(() => [window.matrixPlanePrompt,
                                                            performance.timeOrigin]);
      times.push(prompt);
      asked.push(origin + prompt - sent);
    }
    const first = times[0];
    times.sort((a, b) => a - b);
    asked.sort((a, b) => a - b);
    console.log(`${name} (${engine.version}): first prompt after navigation: median ` +
                `${median(times).toFixed(1)} ms, min ${times[0].toFixed(1)}, ` +
                `max ${times.at(-1).toFixed(1)}, first load ${first.toFixed(1)}; ` +
                `after the driver's request: median ${median(asked).toFixed(1)} ms`);
    await engine.close();
    engine = null;
  }
} catch (error) {
  console.error(error.stack || String(error));
  status = 1;
} finally {
  clearTimeout(limit);
  await engine?.close();
  fs.rmSync(work, {recursive: true, force: true});
}
process.exit(status);
