// Whether a process this test started is still running.
import { readFileSync } from 'node:fs';

// A process that has ended but was not yet reaped counts as gone.
export function alive(pid) {
  try {
    return !/^\d+ \(.*\) Z/s.test(readFileSync(`/proc/${pid}/stat`, 'utf8'));
  } catch {
    return false;
  }
}
