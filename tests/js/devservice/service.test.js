import { test, before, after, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import { startStandIn, waitFor } from './support.js';

let svc;
before(async () => { svc = await startStandIn(); });
after(() => svc.close());
beforeEach(() => svc.control.reset());

const auth = () => ({ Authorization: `Bearer ${svc.demoKey}` });

test('bad requests get a 4xx with an error text and the service keeps running', async () => {
  const cases = [
    ['GET', '/api/v1/me', {}, undefined, 401],
    ['GET', '/api/v1/me', { Authorization: 'Basic abc' }, undefined, 401],
    ['GET', '/api/v1/models', auth(), undefined, 400],
    ['POST', '/api/v1/chat/completions', auth(), '{"model":"tarvin-chat","messages":"hi","stream":true}', 400],
    ['POST', '/api/v1/chat/completions', auth(), '{"model":"tarvin-chat","messages":[{"role":"system","content":"x"}],"stream":true}', 400],
    ['POST', '/api/v1/chat/completions', auth(), '{"model":"tarvin-chat","messages":[{"role":"user","content":"x"}]}', 400],
    ['POST', '/api/v1/chat/completions', auth(), '{"model":"tarvin-chat",', 400],
    ['POST', '/api/v1/agent/tasks', auth(), '{"goal":"هدف","max_steps":60,"client":{"os":"linux","version":"1","width":1,"height":1}}', 400],
    ['POST', '/api/v1/agent/tasks', auth(), '[]', 400],
    ['POST', '/api/v1/agent/tasks', auth(), 'null', 400],
    ['POST', '/api/v1/agent/tasks/1/stop', auth(), '{"reason":"user"}', 404],
    ['GET', '/api/v1/jobs/none', auth(), undefined, 404],
    ['DELETE', '/api/v1/me', auth(), undefined, 405],
    ['GET', '/api/v2/whatever', auth(), undefined, 404],
  ];
  for (const [method, path, headers, body, status] of cases) {
    const res = await fetch(svc.url + path, { method, headers: { 'Content-Type': 'application/json', ...headers }, body });
    assert.equal(res.status, status, `${method} ${path} ${body}`);
    assert.equal(typeof (await res.json()).error, 'string');
  }
  assert.equal((await fetch(`${svc.url}/api/v1/me`, { headers: auth() })).status, 200);
});

test('pages of another origin may call it: the origin is reflected and preflights pass', async () => {
  const origin = 'tarvin-app://main';
  const pre = await fetch(`${svc.url}/api/v1/agent/tasks`, {
    method: 'OPTIONS',
    headers: { Origin: origin, 'Access-Control-Request-Method': 'POST', 'Access-Control-Request-Headers': 'authorization,content-type' },
  });
  assert.equal(pre.status, 204);
  assert.equal(pre.headers.get('access-control-allow-origin'), origin);
  assert.match(pre.headers.get('access-control-allow-headers'), /Authorization, Content-Type, Accept/);
  assert.match(pre.headers.get('access-control-allow-methods'), /POST/);
  // Error answers, faults included, carry the header too, or the page could not read them.
  await svc.control.fault({ path: '/api/v1/agent/quote', status: 500 });
  for (const path of ['/api/v1/me', '/api/v1/agent/quote']) {
    const res = await fetch(svc.url + path, { headers: { Origin: origin, ...auth() } });
    assert.equal(res.headers.get('access-control-allow-origin'), origin, path);
  }
});

test('faults are counted, matched by path and query, and the log keeps what was sent', async () => {
  await svc.control.fault({ path: '/api/v1/models?type=image', status: 500, times: 2 });
  const models = (type) => fetch(`${svc.url}/api/v1/models?type=${type}`, { headers: auth() }).then((r) => r.status);
  assert.deepEqual([await models('chat'), await models('image'), await models('image'), await models('image')], [200, 500, 500, 200]);
  assert.deepEqual(await svc.control.faults(), []);

  await svc.control.fault({ path: '/api/v1/desktop/version', delay_ms: 150 });
  const started = Date.now();
  assert.equal((await fetch(`${svc.url}/api/v1/desktop/version`)).status, 200);
  assert.ok(Date.now() - started >= 140);

  const entries = await svc.control.log({ path: '/api/v1/models*' });
  assert.deepEqual(entries.map((e) => [e.query, e.status]), [['?type=chat', 200], ['?type=image', 500], ['?type=image', 500], ['?type=image', 200]]);
  assert.equal(entries[1].fault !== undefined, true);
  const since = entries.at(-1).seq;
  assert.deepEqual((await svc.control.log({ since })).map((e) => e.path), ['/api/v1/desktop/version']);
  await assert.rejects(svc.control.fault({ path: 'no-slash' }), /path must start/);
});

test('a stalled request waits unanswered until it is released or the client gives up', async () => {
  await svc.control.fault({ path: '/api/*/me', stall: true, times: 2 });
  const me = (signal) => fetch(`${svc.url}/api/v1/me`, { headers: auth(), signal }).then((r) => r.status);
  const statuses = async () => (await svc.control.log({ path: '/api/v1/me' })).map((e) => e.status);

  const released = me();
  await waitFor(async () => (await statuses()).length === 1, { what: 'the stalled request' });
  const late = await Promise.race([released, new Promise((r) => setTimeout(() => r('unanswered'), 300))]);
  assert.equal(late, 'unanswered');
  assert.deepEqual(await statuses(), [null]);
  assert.equal(await svc.control.release(), 1);
  assert.equal(await released, 200);

  const abort = new AbortController();
  const given = me(abort.signal).catch((e) => e.name);
  await waitFor(async () => (await statuses()).length === 2, { what: 'the second stalled request' });
  abort.abort();
  assert.equal(await given, 'AbortError');
  await waitFor(async () => (await statuses())[1] === 0, { what: 'the dropped request logged' });
  assert.equal(await svc.control.release(), 0, 'nothing is left waiting');
  await assert.rejects(svc.control.fault({ path: '/x', stall: 'yes' }), /stall must be/);
});

test('node devservice/main.js prints its URL and the demo key and serves until ended', async () => {
  const main = fileURLToPath(new URL('../../../devservice/main.js', import.meta.url));
  const child = spawn(process.execPath, [main, '--port', '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  try {
    const lines = createInterface({ input: child.stdout })[Symbol.asyncIterator]();
    const url = (await lines.next()).value.match(/(http:\/\/127\.0\.0\.1:\d+)$/)[1];
    assert.equal((await lines.next()).value, `demo key: ${svc.demoKey}`);
    const res = await fetch(`${url}/api/v1/me`, { headers: auth() });
    assert.equal(res.status, 200);
    assert.equal((await fetch(`${url}/download`)).headers.get('content-type'), 'text/html; charset=utf-8');
  } finally {
    child.kill('SIGTERM');
  }
  const [code] = await once(child, 'exit');
  assert.equal(code, 0);
  await waitFor(() => child.exitCode !== null, { what: 'the service to end' });
});
