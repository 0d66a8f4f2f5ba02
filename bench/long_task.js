// A computer task of 1 000 steps against the stand-in, each step answered at once with a short
// wait, in the real app: the resident memory (VmRSS) of the app's process and of its WebKit web
// processes at steps 100, 500 and 1 000, and the time per step in each hundred. Flat memory after
// the warm-up and a constant step time are what a long task needs. Run inside a desktop, in a
// network of its own (the stand-in's port is fixed), with the app built:
//   ninja -C build-local tarvin
//   TARVIN_APP=$PWD/build-local/tarvin scripts/private-net.sh -- scripts/with-desktop.sh -- node bench/long_task.js
//   TARVIN_APP=$PWD/build-local/tarvin scripts/private-net.sh -- scripts/with-wayland-sway.sh -- node bench/long_task.js
// bench/long_task.sh runs both. `--steps N` runs a shorter task (N a multiple of 100).
import { readFileSync } from 'node:fs';
import { spawnSync } from 'node:child_process';
import { agreeToConsent, startFromChat, untilCard } from '../tests/e2e/support/task.js';
import { closeStage, openStage } from '../tests/e2e/support/stage.js';
import { waitFor } from '../tests/e2e/support/wait.js';

const at = process.argv.indexOf('--steps');
const STEPS = at > 0 ? Number(process.argv[at + 1]) : 1000;
if (!(STEPS >= 100 && STEPS % 100 === 0)) throw new Error('--steps takes a multiple of 100');
const MARKS = [100, 500, 1000].filter((n) => n <= STEPS);
const desktop = process.env.SWAYSOCK ? 'sway (wlroots)' : 'X11';

// Resident memory in MiB, from /proc/PID/status: the whole (VmRSS) or one of its kinds
// (RssAnon for the heaps, RssFile for mapped files, RssShmem for shared memory).
function rssMiB(pid, field = 'VmRSS') {
  const m = new RegExp(`^${field}:\\s+(\\d+) kB`, 'm').exec(readFileSync(`/proc/${pid}/status`, 'utf8'));
  return Number(m[1]) / 1024;
}
const KINDS = ['RssAnon', 'RssFile', 'RssShmem'];

// The app's web processes: the processes under it that run WebKit's web process.
function webProcesses(pid) {
  const children = (p) => {
    const out = spawnSync('pgrep', ['-P', String(p)], { encoding: 'utf8' }).stdout.trim();
    return out ? out.split('\n').map(Number) : [];
  };
  const all = [];
  for (let todo = children(pid); todo.length > 0;) {
    const p = todo.pop();
    all.push(p);
    todo.push(...children(p));
  }
  return all.filter((p) => {
    try { return readFileSync(`/proc/${p}/comm`, 'utf8').startsWith('WebKitWebProces'); } catch { return false; }
  });
}

function memory(app) {
  const web = webProcesses(app.pid);
  return {
    app: rssMiB(app.pid),
    appKinds: KINDS.map((k) => rssMiB(app.pid, k)),
    web: web.reduce((sum, p) => sum + rssMiB(p), 0),
    webCount: web.length,
  };
}

const loadAverage = () => readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');

const stage = await openStage('long-task', { service: { task_steps: STEPS, step_credits: 0 } });
const { app, svc } = stage;
try {
  // Every step but the last answers a short wait, which touches nothing on the desktop.
  const steps = Array.from({ length: STEPS - 1 }, () => ({ action: { type: 'wait', seconds: 0.01 } }));
  await svc.control.plan({ steps: [...steps, { status: 'done', summary: 'کار بلند تمام شد.' }] });
  const loadBefore = loadAverage();
  await startFromChat(app, 'یک کار بلند');
  await agreeToConsent(app);

  // The step count as the stand-in has it, polled: when each hundred was reached, and the
  // memory at the marks.
  const reached = new Map();
  const seen = new Map();
  let steps_used = 0;
  while (steps_used < STEPS) {
    const [task] = await svc.control.tasks();
    if (task && task.status !== 'running' && task.steps_used < STEPS) {
      throw new Error(`the task ended at step ${task.steps_used}: ${task.status} ${task.reason ?? ''}`);
    }
    steps_used = task?.steps_used ?? 0;
    const now = performance.now();
    for (let h = 100; h <= steps_used; h += 100) if (!reached.has(h)) reached.set(h, now);
    for (const mark of MARKS) if (steps_used >= mark && !seen.has(mark)) seen.set(mark, memory(app));
    if (steps_used >= 1 && !reached.has(0)) reached.set(0, now);
    await new Promise((r) => setTimeout(r, 50));
  }
  await untilCard(app, (c) => c.state === 'done', 'the task to end');
  const loadAfter = loadAverage();

  console.log(`${desktop}: a task of ${STEPS} steps, each a wait of 10 ms answered at once ` +
    `(load average ${loadBefore} before, ${loadAfter} after)`);
  for (const mark of MARKS) {
    const m = seen.get(mark);
    const kinds = m.appKinds.map((v, i) => `${KINDS[i].slice(3).toLowerCase()} ${v.toFixed(1)}`).join(', ');
    console.log(`  step ${String(mark).padStart(4)}: app ${m.app.toFixed(1)} MiB (${kinds}), web process` +
      `${m.webCount === 1 ? '' : `es (${m.webCount})`} ${m.web.toFixed(1)} MiB`);
  }
  const first = seen.get(MARKS[0]);
  const last = seen.get(MARKS.at(-1));
  const growth = (a, b) => `${(((b - a) / a) * 100).toFixed(1)} %`;
  console.log(`  growth from step ${MARKS[0]} to ${MARKS.at(-1)}: app ${growth(first.app, last.app)}, ` +
    `web ${growth(first.web, last.web)}`);
  const per = [];
  for (let h = 100; h <= STEPS; h += 100) {
    const from = reached.get(h - 100) ?? reached.get(0);
    per.push(((reached.get(h) - from) / (h === 100 ? 99 : 100)).toFixed(0));
  }
  console.log(`  ms per step, by hundred: ${per.join(' ')}`);
} finally {
  await closeStage(stage);
}
