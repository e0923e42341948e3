// The browser engines the page is tested in, behind one small interface so that one table of
// cases runs in each: Chromium and Firefox ESR through puppeteer-core, WebKit through its
// WebDriver (webdriver.mjs).
//
//   open(url)                 a fresh page at url; resolves to Date.now() as it was asked for
//   evaluate(fn, ...args)     fn run in the page; its result as JSON
//   waitFor(fn, args, ms)     true once fn(...args) is true in the page, false after ms
//   type(text), press(key, modifiers), click(selector)
//   errors                    the page's errors, uncaught exceptions and console.error calls
//   close()                   ends the browser and every process it started
import fs from 'node:fs';
import path from 'node:path';

import {WebKit, webkitMissing} from './webdriver.mjs';

export const EngineNames = ['webkit', 'firefox', 'chromium'];

// A script for the head of a copy of the page: it keeps the page's errors in window.pageErrors,
// for a browser whose driver cannot report them.
export const ErrorCatcher = `<script>
window.pageErrors = [];
addEventListener('error', e => pageErrors.push('page error: ' + e.message + ' (' + e.filename +
                                               ':' + e.lineno + ')'));
addEventListener('unhandledrejection', e => pageErrors.push('unhandled rejection: ' +
    String(e.reason) + (e.reason?.stack ? ' at ' + e.reason.stack : '')));
{
  const original = console.error;
  console.error = function(...args) {
    pageErrors.push('console error: ' + args.join(' '));
    return original.apply(this, args);
  };
}
</script>`;

// Keeps a puppeteer page's uncaught exceptions and console.error calls in errors.
export function keepErrors(page, errors) {
  page.on('pageerror', error => errors.push('page error: ' + error.message));
  page.on('console', message => {
    if (message.type() === 'error') errors.push('console error: ' + message.text());
  });
}

class PuppeteerEngine {
  constructor(browser, version, kind) {
    this.browser = browser;
    this.kind = kind;
    this.version = version;
    this.page = null;
    this.errors = [];
  }

  async open(url) {
    if (this.page) await this.page.close();
    this.page = await this.browser.newPage();
    await this.page.setViewport({width: 1000, height: 800});
    keepErrors(this.page, this.errors);
    const asked = Date.now();
    await this.page.goto(url, {timeout: 60000});
    return asked;
  }

  evaluate(fn, ...args) {
    return this.page.evaluate(fn, ...args);
  }

  waitFor(fn, args, timeout) {
    return this.page.waitForFunction(fn, {timeout, polling: 'mutation'}, ...args)
        .then(() => true, () => false);
  }

  async type(text) {
    if (this.kind !== 'chromium' || /^[\x20-\x7e]*$/.test(text))
      return this.page.keyboard.type(text, {delay: 2});
    // Puppeteer types what its US layout lacks as inserted text, which reaches only editable
    // elements in Chromium; a layout with the character on a key sends a key event.
    const session = await this.page.createCDPSession();
    for (const key of text) {
      for (const type of ['keyDown', 'keyUp'])
        await session.send('Input.dispatchKeyEvent',
                           {type, key, text: type === 'keyDown' ? key : undefined});
    }
    await session.detach();
  }

  async press(key, modifiers = []) {
    for (const m of modifiers) await this.page.keyboard.down(m);
    await this.page.keyboard.press(key);
    for (const m of [...modifiers].reverse()) await this.page.keyboard.up(m);
  }

  click(selector) {
    return this.page.click(selector);
  }

  close() {
    return closePuppeteer(this.browser);
  }
}

class WebKitEngine {
  constructor(webkit) {
    this.webkit = webkit;
    this.version = 'WebKitGTK ' + webkit.version;
    this.errors = [];
  }

  // What the catcher kept on the page shown now (it is lost with the page).
  async collectErrors() {
    const caught = await this.webkit.evaluate(() => window.pageErrors ?? []).catch(() => []);
    this.errors.push(...caught);
  }

  async open(url) {
    await this.collectErrors();
    await this.webkit.navigate('about:blank');  // the same page again is a fresh load too
    const asked = Date.now();
    await this.webkit.navigate(url);
    return asked;
  }

  evaluate(fn, ...args) {
    return this.webkit.evaluate(fn, ...args);
  }

  waitFor(fn, args, timeout) {
    return this.webkit.waitFor(fn, args, timeout);
  }

  type(text) {
    return this.webkit.type(text);
  }

  press(key, modifiers = []) {
    return this.webkit.press(key, modifiers);
  }

  click(selector) {
    return this.webkit.click(selector);
  }

  async close() {
    if (this.webkit.session) await this.collectErrors();
    await this.webkit.stop();
  }
}

const Browsers = {chromium: '/usr/bin/chromium', firefox: '/usr/bin/firefox-esr'};

// Debian's Chromium or Firefox ESR, headless, under puppeteer; null when it is not installed.
// window: Chromium's window size, "WIDTH,HEIGHT".
export async function launchPuppeteer(name, profile, window = '1000,800') {
  const executablePath = Browsers[name];
  if (!executablePath) throw new Error('no such engine: ' + name);
  if (!fs.existsSync(executablePath)) return null;
  // Loaded here, so that the scripts list their cases before npm has installed it.
  const puppeteer = (await import('puppeteer-core')).default;
  if (name === 'firefox')
    return puppeteer.launch({browser: 'firefox', executablePath, headless: true,
                             userDataDir: profile, timeout: 60000});
  const flags = ['--disable-background-networking', '--disable-component-update', '--disable-sync',
                 '--no-first-run', `--user-data-dir=${profile}`, `--window-size=${window}`];
  if (process.getuid?.() === 0) flags.push('--no-sandbox');  // Chromium refuses root otherwise
  return puppeteer.launch({executablePath, headless: true, args: flags, timeout: 60000});
}

// Closes a browser that launchPuppeteer started; its process is killed by PID if it is still
// there after 10 s (a hung browser must not outlive the script).
export async function closePuppeteer(browser) {
  const child = browser.process();
  let timer;
  await Promise.race([browser.close().catch(() => {}),
                      new Promise(resolve => { timer = setTimeout(resolve, 10000); })]);
  clearTimeout(timer);
  if (child && child.exitCode === null && child.signalCode === null) {
    try {
      process.kill(child.pid, 'SIGKILL');
    } catch (error) {
      // already gone
    }
  }
}

// The engine, started; null when it is not installed here. work: a folder for its profile and logs.
export async function startEngine(name, work) {
  if (name === 'webkit') {
    const missing = webkitMissing();
    if (missing) {
      console.log(`WebKit: ${missing} is not installed (Debian: webkit2gtk-driver, xvfb)`);
      return null;
    }
    // The driver picks the port MiniBrowser's automation listens on, as free when it looked: on a
    // busy machine a parallel test may take it first, so a failed start is tried again afresh.
    for (let attempt = 1; ; ++attempt) {
      const dir = fs.mkdtempSync(path.join(work, 'webkit-'));
      const webkit = new WebKit(dir);
      try {
        await webkit.start();
        return new WebKitEngine(webkit);
      } catch (error) {
        await webkit.stop();
        if (attempt === 3) throw error;
        console.log(`WebKit did not start (${error.message}); trying again`);
      }
    }
  }
  const browser = await launchPuppeteer(name, fs.mkdtempSync(path.join(work, 'profile-')));
  if (!browser) {
    const file = Browsers[name];
    console.log(`${name}: ${file} is not installed (Debian: ${path.basename(file)})`);
    return null;
  }
  return new PuppeteerEngine(browser, await browser.version(), name);
}
