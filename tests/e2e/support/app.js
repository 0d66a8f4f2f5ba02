// Starting and ending the app binary under test.
import { spawn, spawnSync } from 'node:child_process';
import { resolve } from 'node:path';
import { alive, own } from './procs.js';
import { waitFor } from './wait.js';
import { windowsWithRole } from './x11.js';

export const APP = resolve(process.env.TARVIN_APP ?? 'build-local/tarvin');

// Live copies of the app in this test's network (another desktop's run may have its own copies in
// a network of its own); a zombie left for a reaper that is not there does not count.
export function appPids() {
  const out = spawnSync('pgrep', ['--ns', String(process.pid), '--nslist', 'net', '-f', `^${APP}`],
    { encoding: 'utf8' }).stdout.trim();
  return (out ? out.split('\n').map(Number) : []).filter(alive);
}

export async function killApp() {
  for (const pid of appPids()) {
    try { process.kill(pid, 'SIGTERM'); } catch { /* already gone */ }
  }
  await waitFor(() => appPids().length === 0, { what: 'the app to end' });
}

// Starts the binary directly; answers the child and a promise of its exit status.
export function launch(args = []) {
  const child = spawn(APP, args, { stdio: ['ignore', 'ignore', 'pipe'] });
  own(child);
  let stderr = '';
  child.stderr.on('data', (d) => { stderr += d; });
  const exited = new Promise((resolveExit) => child.on('exit', (code, signal) => resolveExit({ code, signal, stderr })));
  return { child, exited };
}

export async function mainWindow() {
  return waitFor(() => windowsWithRole('main')[0], { what: 'the main window' });
}
