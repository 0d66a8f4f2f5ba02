// The GTK test window (tests/x11/fixture): a text entry, a password entry, a "Send" button and
// more. It writes its whole state as a JSON line on every change and takes commands on stdin.
import { spawn } from 'node:child_process';
import { dirname, join } from 'node:path';
import { APP } from './app.js';
import { alive, own } from './procs.js';
import { waitFor } from './wait.js';
import { run } from './x11.js';

// Built beside the app.
export const FIXTURE = join(dirname(APP), 'tests/x11/x11_fixture');

// args go to GTK first (e.g. --class=NAME), then the window title. A native Wayland window
// (env GDK_BACKEND=wayland) gets the keyboard only on a click, so it is not waited for there.
export async function startFixture({ args = [], env = {}, active = true } = {}) {
  const child = spawn(FIXTURE, args, { stdio: ['pipe', 'pipe', 'ignore'], env: { ...process.env, ...env } });
  own(child);
  const fx = {
    pid: child.pid,
    state: null,
    send(cmd) { child.stdin.write(`${cmd}\n`); },
    // Waits for a state that satisfies `check`, and answers it.
    async until(check, what = 'the fixture state', timeout = 15000) {
      try {
        return await waitFor(() => fx.state && check(fx.state) && fx.state, { timeout, what });
      } catch (e) {
        throw new Error(`${e.message} (the fixture last said ${JSON.stringify(fx.state)})`);
      }
    },
    // The centre of one of its parts on the screen: text, password, send, list, handle.
    centre(part) {
      const [x, y, w, h] = fx.state.geom[part];
      return { x: x + w / 2, y: y + h / 2 };
    },
    // Brings its window to the front, as a click on it would.
    async activate() {
      const id = await waitFor(() => run('xdotool', ['search', '--onlyvisible', '--pid', String(child.pid)]).split('\n')[0],
        { what: 'the fixture window' });
      run('xdotool', ['windowactivate', '--sync', id]);
      return fx.until((s) => s.active, 'the fixture active');
    },
    async stop() {
      child.stdin.end();
      if (alive(child.pid)) child.kill('SIGTERM');
      await waitFor(() => !alive(child.pid), { what: 'the fixture to end' });
    },
  };
  let buffer = '';
  child.stdout.setEncoding('utf8');
  child.stdout.on('data', (d) => {
    buffer += d;
    let nl;
    while ((nl = buffer.indexOf('\n')) >= 0) {
      const line = buffer.slice(0, nl);
      buffer = buffer.slice(nl + 1);
      try { fx.state = JSON.parse(line); } catch { /* not a state line */ }
    }
  });
  await fx.until((s) => s.geom.text[2] > 0 && (s.active || !active), 'the fixture to be shown');
  return fx;
}
