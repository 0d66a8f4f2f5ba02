// The processes a test file started: whether one still runs, and ending them all when the file's
// own process ends first (a test past its time limit never reaches its clean-up, and a stand-in
// or an app left behind would hold the port and the app's name for the files after it).
import { readFileSync } from 'node:fs';

// A process that has ended but was not yet reaped counts as gone.
export function alive(pid) {
  try {
    return !/^\d+ \(.*\) Z/s.test(readFileSync(`/proc/${pid}/stat`, 'utf8'));
  } catch {
    return false;
  }
}

const owned = new Set();

// Takes a process id, or a child process (let go of once it exits); answers what it was given.
export function own(proc) {
  if (typeof proc === 'number') {
    owned.add(proc);
  } else {
    owned.add(proc.pid);
    proc.once('exit', () => owned.delete(proc.pid));
  }
  return proc;
}

export function disown(pid) {
  owned.delete(pid);
}

process.on('exit', () => {
  for (const pid of owned) {
    try { process.kill(pid, 'SIGKILL'); } catch { /* already gone */ }
  }
});
for (const signal of ['SIGTERM', 'SIGINT', 'SIGHUP']) process.once(signal, () => process.exit(1));
