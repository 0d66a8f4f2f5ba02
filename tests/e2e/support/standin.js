// The stand-in service as a process of its own, on the port the app under test was built for.
import { spawn } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { controlClient } from '../../../devservice/control-client.js';
import { own } from './procs.js';
import { waitFor } from './wait.js';

export const PORT = Number(process.env.TARVIN_LOCAL_PORT ?? 47613);
export const URL_BASE = `http://127.0.0.1:${PORT}`;
const MAIN = fileURLToPath(new URL('../../../devservice/main.js', import.meta.url));

// Quick jobs and replies; a step answers at once unless a plan entry says otherwise.
export const QUICK = { job_queued_ms: 200, job_running_ms: 300, chat_piece_ms: 15, step_delay_ms: 0 };

// One try: answers the running child and the demo key, or null when it could not listen.
async function listenOnce() {
  const child = spawn(process.execPath, [MAIN, '--port', String(PORT)], { stdio: ['ignore', 'pipe', 'ignore'] });
  own(child);
  const exited = new Promise((resolve) => child.on('exit', resolve));
  let out = '';
  const key = await new Promise((resolve) => {
    const slow = setTimeout(() => child.kill('SIGTERM'), 15000);
    child.stdout.on('data', (d) => {
      out += d;
      const m = /demo key: (\S+)/.exec(out);
      if (m) { clearTimeout(slow); resolve(m[1]); }
    });
    exited.then(() => { clearTimeout(slow); resolve(null); });
  });
  return key && { child, exited, key };
}

// Another run on this machine may still hold the port for a moment: try again until it is free.
export async function startStandIn(config = {}) {
  const attempt = await waitFor(listenOnce, { timeout: 60000, interval: 500, what: `port ${PORT} for the stand-in` });
  const { child, exited } = attempt;
  const control = controlClient(URL_BASE);
  await control.config({ ...QUICK, ...config });
  return {
    pid: child.pid,
    url: URL_BASE,
    key: attempt.key,
    control,
    async stop() {
      if (child.exitCode === null) child.kill('SIGTERM');
      await exited;
    },
  };
}
