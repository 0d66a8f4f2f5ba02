// Start-up to the first painted main page, and memory at idle, of the app against a peer:
// WebKitGTK's own MiniBrowser opening a static page of the same size and typeface, measured
// the same way in the same run. Run inside a desktop:
//   cmake --build build-local --target first_paint
//   scripts/with-desktop.sh -- node bench/startup.js [--runs 5]
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, writeFileSync, copyFileSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

const runs = Number(process.argv[process.argv.indexOf('--runs') + 1]) || 5;
const APP = resolve(process.env.TARVIN_APP ?? 'build-local/tarvin');
const MINIBROWSER = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

function peerPage() {
  const dir = mkdtempSync(join(tmpdir(), 'tarvin-peer-'));
  copyFileSync('ui/shared/fonts/Vazirmatn-Regular.woff2', join(dir, 'v.woff2'));
  writeFileSync(join(dir, 'index.html'), `<!doctype html><html lang="fa" dir="rtl"><meta charset="utf-8">
<style>@font-face{font-family:V;src:url(v.woff2)}body{font-family:V;background:#f6f4f1;margin:0;display:grid;place-items:center;height:100vh}
main{background:#fff;border-radius:16px;padding:40px;text-align:center}button{background:#f97316;color:#fff;border:0;border-radius:10px;padding:12px 24px;font:inherit}</style>
<main><h1>تاروین</h1><p>برای شروع با حساب تاروین وارد شو.</p><button>ورود با مرورگر</button></main></html>`);
  return `file://${dir}/index.html`;
}

// Every process of the tree rooted at pid.
function tree(pid) {
  const children = spawnSync('pgrep', ['-P', String(pid)], { encoding: 'utf8' }).stdout.trim().split('\n').filter(Boolean);
  return [pid, ...children.flatMap((c) => tree(Number(c)))];
}

// Proportional set size by process name, so shared libraries are counted once across the
// processes.
function pssMiB(pids) {
  const byName = {};
  for (const pid of pids) {
    try {
      const m = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8').match(/^Pss:\s+(\d+)/m);
      const name = readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
      if (m) byName[name] = (byName[name] ?? 0) + Number(m[1]) / 1024;
    } catch { /* ended meanwhile */ }
  }
  return byName;
}
const total = (byName) => Object.values(byName).reduce((a, b) => a + b, 0);

const FIRST_PAINT = resolve('build-local/bench/first_paint');

async function measure(cmd, args) {
  const t0 = performance.now();
  const child = spawn(cmd, args, { stdio: 'ignore', env: { ...process.env } });
  const t1 = performance.now();
  // The watcher's clock starts when it does: add how much later than the app it started.
  const watcher = spawnSync(FIRST_PAINT, [String(child.pid), '20000'], { encoding: 'utf8' });
  const paintMs = watcher.status === 0 ? Number(watcher.stdout) + (t1 - t0) : undefined;
  await sleep(3000);
  const processes = pssMiB(tree(child.pid));
  for (const pid of tree(child.pid).reverse()) try { process.kill(pid, 'SIGKILL'); } catch { /* gone */ }
  await new Promise((r) => child.once('exit', r));
  if (paintMs === undefined) throw new Error(`${cmd} never painted`);
  return { paintMs, memory: total(processes), processes };
}

const peerUrl = peerPage();
const ours = [], peer = [];
for (let i = 0; i < runs; i++) {
  // Interleaved, so both meet the same machine.
  ours.push(await measure(APP, []));
  peer.push(await measure(MINIBROWSER, [peerUrl]));
}
const row = (name, xs) => ({ name, paint: median(xs.map((x) => x.paintMs)), memory: median(xs.map((x) => x.memory)),
  processes: Object.keys(xs[0].processes).map((p) => `${p} ${median(xs.map((x) => x.processes[p] ?? 0)).toFixed(0)}`) });
const a = row('Tarvin (main + runner windows)', ours);
const b = row('MiniBrowser (static page)', peer);
console.log(`runs: ${runs}, interleaved (median; first paint seen by polling the window every 2 ms)`);
for (const r of [a, b]) {
  console.log(`${r.name}: first paint ${r.paint.toFixed(0)} ms, memory ${r.memory.toFixed(0)} MiB PSS ` +
    `(${r.processes.join(', ')})`);
}
console.log(`ratio to MiniBrowser: start-up ${(a.paint / b.paint).toFixed(2)}x, memory ${(a.memory / b.memory).toFixed(2)}x`);
