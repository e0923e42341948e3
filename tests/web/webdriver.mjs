// WebKit (Safari's engine) as Debian ships it: WebKitGTK's WebDriver (WebKitWebDriver) driving its
// MiniBrowser on a private Xvfb display, spoken to over plain W3C WebDriver HTTP.
//
// Everything here is bounded: every HTTP request has a time limit (New Session never answers when
// the browser cannot reach a display), and Xvfb and the driver each run in a process group of
// their own that is ended as a whole (the driver leaves MiniBrowser running when only it is
// killed). Ports are the kernel's choice (port 0), read back from /proc, so parallel tests never
// collide.
import {spawn} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

export const DriverPath = '/usr/bin/WebKitWebDriver';
export const BrowserPath = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
const XvfbPath = '/usr/bin/Xvfb';

// What is missing for WebKit on this machine, or null.
export function webkitMissing() {
  for (const file of [DriverPath, BrowserPath, XvfbPath])
    if (!fs.existsSync(file)) return file;
  return null;
}

const sleep = ms => new Promise(resolve => setTimeout(resolve, ms));

// Starts a program in a process group of its own; its standard error goes to log.
function startGroup(program, args, log, extraStdio = [], env = process.env) {
  const out = fs.openSync(log, 'a');
  const child = spawn(program, args, {detached: true, env,
                                      stdio: ['ignore', out, out, ...extraStdio]});
  fs.closeSync(out);
  child.on('error', () => {});
  return child;
}

async function endGroup(child) {
  if (!child || child.pid === undefined) return;
  for (const signal of ['SIGTERM', 'SIGKILL']) {
    try {
      process.kill(-child.pid, signal);
    } catch (error) {
      return;  // the group is gone
    }
    // A group can outlive its leader (MiniBrowser's web processes): wait for all of it.
    for (let i = 0; i < 50; ++i) {
      try {
        process.kill(-child.pid, 0);
      } catch (error) {
        return;
      }
      await sleep(100);
    }
  }
}

// Xvfb on the first free display (-displayfd); resolves to the display number.
async function startXvfb(dir) {
  const xvfb = startGroup(XvfbPath, ['-displayfd', '3', '-screen', '0', '1280x1024x24',
                                     '-nolisten', 'tcp', '-noreset'],
                          path.join(dir, 'xvfb.log'), ['pipe']);
  const number = await new Promise(resolve => {
    let text = '';
    const timer = setTimeout(() => resolve(null), 30000);
    xvfb.stdio[3].on('data', chunk => {
      text += chunk;
      if (text.includes('\n')) {
        clearTimeout(timer);
        resolve(text.trim());
      }
    });
    xvfb.on('exit', () => {
      clearTimeout(timer);
      resolve(null);
    });
  });
  return {xvfb, number};
}

// The TCP port a process listens on, from its sockets' inodes and /proc/net/tcp.
function listeningPort(pid) {
  const inodes = new Set();
  try {
    for (const fd of fs.readdirSync(`/proc/${pid}/fd`)) {
      const target = fs.readlinkSync(`/proc/${pid}/fd/${fd}`);
      const match = /^socket:\[(\d+)\]$/.exec(target);
      if (match) inodes.add(match[1]);
    }
    for (const line of fs.readFileSync(`/proc/${pid}/net/tcp`, 'utf8').split('\n').slice(1)) {
      const field = line.trim().split(/\s+/);
      if (field.length > 9 && field[3] === '0A' && inodes.has(field[9]))
        return parseInt(field[1].split(':')[1], 16);
    }
  } catch (error) {
    // not started yet, or gone
  }
  return null;
}

// One HTTP request with a JSON body and answer, ended after timeout ms whatever happens.
function request(port, method, url, body, timeout) {
  return new Promise((resolve, reject) => {
    const data = body === undefined ? undefined : Buffer.from(JSON.stringify(body));
    const req = http.request({host: '127.0.0.1', port, method, path: url, headers: data ? {
      'Content-Type': 'application/json; charset=utf-8', 'Content-Length': data.length} : {}});
    const timer = setTimeout(() => {
      req.destroy(new Error(`WebDriver ${method} ${url}: no answer in ${timeout} ms`));
    }, timeout);
    req.on('response', response => {
      const chunks = [];
      response.on('data', chunk => chunks.push(chunk));
      response.on('end', () => {
        clearTimeout(timer);
        let answer;
        try {
          answer = JSON.parse(Buffer.concat(chunks).toString('utf8'));
        } catch (error) {
          reject(new Error(`WebDriver ${method} ${url}: not JSON (HTTP ${response.statusCode})`));
          return;
        }
        if (response.statusCode !== 200) {
          const v = answer.value ?? {};
          reject(new Error(`WebDriver ${method} ${url}: ${v.error}: ${v.message}`));
        } else {
          resolve(answer.value);
        }
      });
      response.on('error', error => {
        clearTimeout(timer);
        reject(error);
      });
    });
    req.on('error', error => {
      clearTimeout(timer);
      reject(error);
    });
    req.end(data);
  });
}

// W3C key values for the keys the tests press (puppeteer's names).
const Keys = {Enter: '\uE007', Backspace: '\uE003', Escape: '\uE00C', Tab: '\uE004',
              Control: '\uE009', Shift: '\uE008', Alt: '\uE00A', Pause: '\uE00B',
              ArrowUp: '\uE013', F1: '\uE031'};

export class WebKit {
  constructor(dir) {
    this.dir = dir;
    this.xvfb = null;
    this.driver = null;
    this.port = null;
    this.session = null;
  }

  // Xvfb, the driver and a session in MiniBrowser; throws when one of them is not ready in time.
  async start() {
    const {xvfb, number} = await startXvfb(this.dir);
    this.xvfb = xvfb;
    if (number === null) throw new Error('Xvfb did not start in 30 s');
    this.driver = startGroup(DriverPath, ['--port=0'], path.join(this.dir, 'webdriver.log'), [],
                             {...process.env, DISPLAY: ':' + number});
    for (let i = 0; i < 300 && this.port === null; ++i) {
      await sleep(100);
      if (this.driver.exitCode !== null) break;
      const port = listeningPort(this.driver.pid);
      if (port === null) continue;
      const status = await request(port, 'GET', '/status', undefined, 5000).catch(() => null);
      if (status?.ready) this.port = port;
    }
    if (this.port === null) throw new Error('WebKitWebDriver was not ready in 30 s');
    const answer = await this.command('POST', '/session', {capabilities: {alwaysMatch: {
      browserName: 'MiniBrowser',
      'webkitgtk:browserOptions': {binary: BrowserPath, args: ['--automation']},
    }}}, 45000);
    this.session = '/session/' + answer.sessionId;
    this.version = answer.capabilities?.browserVersion;
    await this.command('POST', this.session + '/timeouts', {script: 150000, pageLoad: 60000});
    await this.command('POST', this.session + '/window/rect', {width: 1000, height: 800})
        .catch(() => {});  // the window's size only changes the canvas's scale
  }

  command(method, url, body, timeout = 30000) {
    return request(this.port, method, url, body, timeout);
  }

  async navigate(url) {
    await this.command('POST', this.session + '/url', {url}, 70000);
  }

  // Runs fn (a function, or its source) in the page with args; its result comes back as JSON.
  evaluate(fn, ...args) {
    return this.command('POST', this.session + '/execute/sync',
                        {script: `return (${fn}).apply(null, arguments);`, args}, 70000);
  }

  // Waits (at most timeout ms) until fn(...args) is true in the page, looking again at every
  // change of the document; false if it never was.
  waitFor(fn, args, timeout) {
    const script = `const test = (${fn}), args = arguments[0], done = arguments[2];
      let observer = null, timer = null, poll = null;
      const finish = result => {
        observer?.disconnect();
        clearTimeout(timer);
        clearInterval(poll);
        done(result);
      };
      const look = () => { try { if (test(...args)) finish(true); } catch (error) {} };
      observer = new MutationObserver(look);
      observer.observe(document, {attributes: true, childList: true, subtree: true,
                                  characterData: true});
      poll = setInterval(look, 250);  // what mutations do not show (window's own state)
      timer = setTimeout(() => finish(false), arguments[1]);
      look();`;
    return this.command('POST', this.session + '/execute/async', {script, args: [args, timeout]},
                        timeout + 30000);
  }

  async perform(actions) {
    await this.command('POST', this.session + '/actions',
                       {actions: [{type: 'key', id: 'keyboard', actions}]}, 30000);
    await this.command('DELETE', this.session + '/actions', undefined, 30000);
  }

  // Types text, a key press for each character.
  async type(text) {
    await this.perform([...text].flatMap(value => [{type: 'keyDown', value},
                                                   {type: 'keyUp', value}]));
  }

  // Presses key (puppeteer's name, or a character) with the modifiers held (puppeteer's names).
  async press(key, modifiers = []) {
    const value = Keys[key] ?? key;
    const down = modifiers.map(m => ({type: 'keyDown', value: Keys[m]}));
    const up = [...modifiers].reverse().map(m => ({type: 'keyUp', value: Keys[m]}));
    await this.perform([...down, {type: 'keyDown', value}, {type: 'keyUp', value}, ...up]);
  }

  async click(selector) {
    const element = await this.command('POST', this.session + '/element',
                                       {using: 'css selector', value: selector});
    const id = Object.values(element)[0];
    await this.command('POST', `${this.session}/element/${id}/click`, {});
  }

  // Ends the session (MiniBrowser with it), then the driver's and Xvfb's process groups.
  async stop() {
    if (this.session && this.port !== null)
      await this.command('DELETE', this.session, undefined, 15000).catch(() => {});
    this.session = null;
    await endGroup(this.driver);
    await endGroup(this.xvfb);
  }
}
