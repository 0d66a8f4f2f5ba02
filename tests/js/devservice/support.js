// Starts the stand-in service in this process with quick timings, for node tests.
import { startService } from '../../../devservice/server.js';
import { controlClient } from '../../../devservice/control-client.js';

export const FAST = { job_queued_ms: 20, job_running_ms: 30, chat_piece_ms: 0, step_delay_ms: 0 };

export async function startStandIn(config = {}) {
  const svc = await startService({ port: 0, config: { ...FAST, ...config } });
  return { ...svc, control: controlClient(svc.url) };
}

// Polls until check() gives a truthy value, failing after the deadline.
export async function waitFor(check, { timeout = 5000, every = 20, what = 'condition' } = {}) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, every));
  }
}

// A port on which nothing listens: bound once, then released.
export async function closedPortUrl() {
  const { createServer } = await import('node:net');
  const server = createServer();
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  const { port } = server.address();
  await new Promise((r) => server.close(r));
  return `http://127.0.0.1:${port}`;
}
