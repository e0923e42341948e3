import puppeteer from 'puppeteer-core';
import fs from 'fs';
const dir = fs.mkdtempSync('/tmp/hw-chrome-');
const args = ['--disable-background-networking','--disable-component-update','--disable-sync','--no-first-run',`--user-data-dir=${dir}`];
if (process.getuid?.() === 0) args.push('--no-sandbox');
for (const a of process.argv.slice(3)) args.push(a);
const browser = await puppeteer.launch({executablePath: '/usr/bin/chromium', headless: true, args});
function tree() {
  const m = new Map(); const kids = new Map();
  for (const e of fs.readdirSync('/proc')) { if (!/^\d+$/.test(e)) continue; try { const t = fs.readFileSync(`/proc/${e}/stat`,'utf8'); const f = t.slice(t.lastIndexOf(')')+2).split(' '); const p=Number(f[1]); if(!kids.has(p)) kids.set(p,[]); kids.get(p).push(Number(e)); } catch {} }
  const out = new Map();
  const visit = pid => { let ns = 0; try { for (const t of fs.readdirSync(`/proc/${pid}/task`)) ns += Number(fs.readFileSync(`/proc/${pid}/task/${t}/schedstat`,'utf8').split(' ')[0]); } catch {}
    let type='browser'; try { const c = fs.readFileSync(`/proc/${pid}/cmdline`,'utf8'); const mm = c.match(/--type=([a-z-]+)/); if (mm) type = mm[1]; } catch {}
    out.set(pid, [type, ns]); for (const k of kids.get(pid) ?? []) visit(k); };
  visit(browser.process().pid); return out;
}
const page = await browser.newPage();
await page.goto('file://' + process.argv[2] + (process.env.Q || ''));
await new Promise(r => setTimeout(r, 1000));
await page.keyboard.type('1 2\n-1 0.5\n');
await new Promise(r => setTimeout(r, 2200));
const a = tree(); const t0 = Date.now();
await new Promise(r => setTimeout(r, 8000));
const b = tree(); const dt = (Date.now()-t0)/1000;
for (const [pid, [type, ns]] of b) { const before = a.get(pid)?.[1] ?? 0; const pc = (ns-before)/1e9/dt*100; if (pc > 0.05) console.log(type, pid, pc.toFixed(2)+'%'); }
console.log(await page.evaluate(() => [window.__wakeMs, window.__wakes]));
await browser.close();
