// Ending the app while worker commands are under way, on the app built with AddressSanitizer
// and UndefinedBehaviorSanitizer: closing the main window, and relaunching, many times over.
// A sanitizer's report in the app's output (a use after free, undefined behaviour, a crash)
// fails the round.
import { after, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { alive } from './support/procs.js';
import { LOGS, newProfile, openApp } from './support/session.js';
import { waitFor } from './support/wait.js';
import { run, windowsWithRole } from './support/x11.js';

const ASAN_APP = resolve(process.env.TARVIN_ASAN_APP ?? 'build-asan-app/tarvin');
const ROUNDS = 8;

const profile = newProfile('shutdown');
// GTK and WebKit keep memory to the end on purpose; leaks are not what this looks for.
const env = { ...profile.env, ASAN_OPTIONS: 'detect_leaks=0:handle_abort=1', UBSAN_OPTIONS: 'print_stacktrace=1' };
const LOG = join(LOGS, 'shutdown.log');

after(() => profile.remove());

// What the sanitizers reported in the app's output since `from` (a length of the log).
function sanitizerReports(from) {
  const text = existsSync(LOG) ? readFileSync(LOG, 'utf8').slice(from) : '';
  return text.split('\n').filter((line) => /ERROR: AddressSanitizer|runtime error:|SUMMARY: \w+Sanitizer/.test(line));
}
const children = (pid) => spawnSync('pgrep', ['-P', String(pid)], { encoding: 'utf8' }).stdout.split('\n').filter(Boolean).map(Number);
const logLength = () => (existsSync(LOG) ? readFileSync(LOG, 'utf8').length : 0);

// Sets slow worker commands going from both pages without waiting for their answers: screen
// captures from the runner, and saves of a 12 MiB file from the main window.
async function startWorkerCommands(app) {
  await app.inRunner("for (let i = 0; i < 4; i++) window.host.invoke('capture').catch(() => {}); return true;");
  await app.driver.run(`const data = 'A'.repeat(16 << 20);
    for (let i = 0; i < 2; i++) window.host.invoke('save_download', { name: 'big.bin', data }).catch(() => {});
    return true;`);
}

test('closing the main window while worker commands run ends the app cleanly, every time', async () => {
  for (let round = 1; round <= ROUNDS; round++) {
    const from = logLength();
    const app = await openApp({ env, binary: ASAN_APP, log: 'shutdown' });
    try {
      await startWorkerCommands(app);
      run('wmctrl', ['-i', '-c', app.mainId]);
      await waitFor(() => !alive(app.pid), { what: `the app to end (round ${round})`, timeout: 30000 });
    } finally {
      await app.close();
    }
    assert.deepEqual(sanitizerReports(from), [], `round ${round}`);
  }
});

test('relaunching while worker commands run starts a new copy cleanly, every time', async () => {
  for (let round = 1; round <= ROUNDS; round++) {
    const from = logLength();
    const app = await openApp({ env, binary: ASAN_APP, log: 'shutdown' });
    try {
      const before = new Set(children(app.pid));
      await startWorkerCommands(app);
      // The process ends under the call, so its answer may never come.
      await app.driver.run("window.host.invoke('relaunch'); return true;").catch(() => {});
      // The new copy runs in the same process (and its windows may get the old ids back), with
      // web processes of its own.
      await waitFor(() => children(app.pid).some((pid) => !before.has(pid)) && windowsWithRole('main').length === 1,
        { what: `the new copy and its main window (round ${round})`, timeout: 30000 });
    } finally {
      await app.close();
    }
    assert.deepEqual(sanitizerReports(from), [], `round ${round}`);
  }
});
