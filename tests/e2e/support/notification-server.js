// The stand-in notification server (notification-server.py) as a test drives it: started on the
// test's session bus, ended by its process id.
import { spawn } from 'node:child_process';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import { alive, own } from './procs.js';
import { waitFor } from './wait.js';

const SCRIPT = fileURLToPath(new URL('./notification-server.py', import.meta.url));

export async function startNotificationServer() {
  const child = own(spawn('/usr/bin/python3', [SCRIPT], { stdio: ['pipe', 'pipe', 'inherit'] }));
  const lines = [];
  createInterface({ input: child.stdout }).on('line', (line) => lines.push(JSON.parse(line)));
  await waitFor(() => lines.includes('ready'), { what: 'the notification server' });
  return {
    // The Notify calls received so far.
    notices: () => lines.filter((l) => l && typeof l === 'object' && 'summary' in l),
    // Clicks a notification, as the person would.
    invoke(id, action = 'default') {
      child.stdin.write(`invoke ${id} ${action}\n`);
      return waitFor(() => lines.some((l) => l?.invoked === id), { what: 'the activation sent' });
    },
    async stop() {
      child.stdin.end();
      await waitFor(() => !alive(child.pid), { what: 'the notification server to end' }).catch(() => child.kill('SIGKILL'));
    },
  };
}
