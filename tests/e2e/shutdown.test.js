// Ending the app while worker commands are under way, on the app built with AddressSanitizer
// and UndefinedBehaviorSanitizer: closing the main window, and relaunching, many times over.
// A sanitizer's report (a use after free, a data race's fallout, undefined behaviour, a crash)
// lands in a file of its own and fails the round.
import { after, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { alive } from './support/procs.js';
import { newProfile, openApp } from './support/session.js';
import { waitFor } from './support/wait.js';
import { run, windowsWithRole } from './support/x11.js';

const ASAN_APP = resolve(process.env.TARVIN_ASAN_APP ?? 'build-asan-app/tarvin');
const ROUNDS = 8;

const reports = mkdtempSync(join(tmpdir(), 'tarvin-sanitizers-'));
const profile = newProfile('shutdown');
// GTK and WebKit keep memory to the end on purpose; leaks are not what this looks for.
const env = {
  ...profile.env,
  ASAN_OPTIONS: `detect_leaks=0:handle_abort=1:log_path=${reports}/asan`,
  UBSAN_OPTIONS: `print_stacktrace=1:log_path=${reports}/ubsan`,
};

after(() => {
  rmSync(reports, { recursive: true, force: true });
  profile.remove();
});

const sanitizerReports = () => readdirSync(reports).map((f) => readFileSync(join(reports, f), 'utf8'));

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
    const app = await openApp({ env, binary: ASAN_APP, log: 'shutdown' });
    try {
      await startWorkerCommands(app);
      run('wmctrl', ['-i', '-c', app.mainId]);
      await waitFor(() => !alive(app.pid), { what: `the app to end (round ${round})`, timeout: 30000 });
    } finally {
      await app.close();
    }
    assert.deepEqual(sanitizerReports(), [], `round ${round}`);
  }
});

test('relaunching while worker commands run starts a new copy cleanly, every time', async () => {
  for (let round = 1; round <= ROUNDS; round++) {
    const app = await openApp({ env, binary: ASAN_APP, log: 'shutdown' });
    try {
      await startWorkerCommands(app);
      // The process ends under the call, so its answer may never come.
      await app.driver.run("window.host.invoke('relaunch'); return true;").catch(() => {});
      await waitFor(() => windowsWithRole('main').some((id) => id !== app.mainId),
        { what: `the new copy's main window (round ${round})`, timeout: 30000 });
      assert.ok(alive(app.pid), 'the new copy runs in the same process');
    } finally {
      await app.close();
    }
    assert.deepEqual(sanitizerReports(), [], `round ${round}`);
  }
});
