import { test, before, after, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { createRunnerApi } from '../../../ui/shared/request.js';
import { createTask, MAX_STEPS } from '../../../ui/shared/task.js';
import { startStandIn, waitFor } from '../devservice/support.js';

let svc;
let api;
const client = { os: 'windows', version: '0.4.0', width: 1280, height: 800 };

before(async () => {
  svc = await startStandIn();
  api = createRunnerApi({ base: svc.url, getKey: () => svc.demoKey });
});
after(() => svc.close());
beforeEach(() => svc.control.reset());

const calls = async () => (await svc.control.log()).map((e) => `${e.method} ${e.path} ${e.status}`);

test('a first 409 fetches a new quote and creates once more', async () => {
  await svc.control.fault({ path: '/api/v1/agent/tasks', method: 'POST', status: 409, error: 'قیمت عوض شد' });
  const task = await createTask(api, { goal: 'یک پوشه بساز', client });
  assert.equal(task.status, 'running');
  assert.deepEqual(await calls(), [
    'GET /api/v1/agent/quote 200', 'POST /api/v1/agent/tasks 409',
    'GET /api/v1/agent/quote 200', 'POST /api/v1/agent/tasks 200',
  ]);
  const [, create] = await svc.control.log({ path: '/api/v1/agent/tasks' });
  assert.deepEqual(create.body, { goal: 'یک پوشه بساز', max_steps: MAX_STEPS, quoted_price_units: 15, client });
});

test('the price moving between quote and creation is met by the second quote', async () => {
  // The stand-in answers 409 itself when the quoted price is stale.
  let quotes = 0;
  const movingApi = async (path, options) => {
    const answer = await api(path, options);
    if (path === '/api/v1/agent/quote' && ++quotes === 1) await svc.control.config({ price_units: 20 });
    return answer;
  };
  const task = await createTask(movingApi, { goal: 'هدف', client });
  assert.equal(task.price_units, 20);
  const creations = await svc.control.log({ path: '/api/v1/agent/tasks' });
  assert.deepEqual(creations.map((e) => [e.status, e.body.quoted_price_units]), [[409, 15], [200, 20]]);
});

test('a second 409 fails with its own message; other failures end at once', async () => {
  await svc.control.fault({ path: '/api/v1/agent/tasks', status: 409, error: 'اولی' });
  await svc.control.fault({ path: '/api/v1/agent/tasks', status: 409, error: 'دومی' });
  const twice = await createTask(api, { goal: 'هدف', client }).catch((e) => e);
  assert.deepEqual({ status: twice.status, message: twice.message }, { status: 409, message: 'دومی' });
  assert.equal((await svc.control.log({ path: '/api/v1/agent/tasks' })).length, 2);

  await svc.control.clearLog();
  await svc.control.fault({ path: '/api/v1/agent/tasks', status: 500, error: 'خراب' });
  const other = await createTask(api, { goal: 'هدف', client }).catch((e) => e);
  assert.equal(other.status, 500);
  assert.equal((await svc.control.log({ path: '/api/v1/agent/tasks' })).length, 1);

  await svc.control.clearLog();
  await svc.control.config({ agent_enabled: false });
  const closed = await createTask(api, { goal: 'هدف', client }).catch((e) => e);
  assert.equal(closed.status, 403);
  assert.deepEqual(await calls(), ['GET /api/v1/agent/quote 403']);
});

test('a quote without price_units leaves quoted_price_units out', async () => {
  await svc.control.config({ price_units: null });
  await createTask(api, { goal: 'هدف', client });
  const [create] = await svc.control.log({ path: '/api/v1/agent/tasks' });
  assert.ok(!('quoted_price_units' in create.body), JSON.stringify(create.body));
  // A quote whose body is not JSON counts as one without a price.
  await svc.control.config({ price_units: 15 });
  await svc.control.fault({ path: '/api/v1/agent/quote', body: 'ok' });
  await createTask(api, { goal: 'هدف', client });
  const [, second] = await svc.control.log({ path: '/api/v1/agent/tasks' });
  assert.ok(!('quoted_price_units' in second.body));
});

// An abort while a call is held: `outlastMs` lets a sent creation bring back the task it made,
// within its time; a quote, or a creation without `outlastMs`, ends at once.
const QUOTE = '/api/v1/agent/quote';
const TASKS = '/api/v1/agent/tasks';
for (const { name, held, outlastMs, release, expect } of [
  { name: 'a creation released within its time yields its task', held: TASKS, outlastMs: 5000, release: true,
    expect: { task: 'running', creations: [200] } },
  { name: 'a creation still held when its time is up is given up', held: TASKS, outlastMs: 150,
    expect: { status: 0, atLeastMs: 150, creations: [0] } },
  { name: 'a creation without outlastMs is given up at once', held: TASKS,
    expect: { status: 0, atMostMs: 1000, creations: [0] } },
  { name: 'a quote is given up at once and nothing is created', held: QUOTE, outlastMs: 5000,
    expect: { status: 0, atMostMs: 1000, creations: [] } },
]) {
  test(`an abort while the service holds the call: ${name}`, async () => {
    await svc.control.fault({ path: held, method: held === TASKS ? 'POST' : 'GET', stall: true });
    const stop = new AbortController();
    const pending = createTask(api, { goal: 'هدف', client, signal: stop.signal, outlastMs }).catch((e) => e);
    await waitFor(async () => (await svc.control.log({ path: held })).some((e) => e.status === null), { what: 'the held call' });
    const abortedAt = Date.now();
    stop.abort();
    if (release) await svc.control.release();
    const out = await pending;
    if (expect.task) assert.equal(out.status, expect.task);
    else assert.deepEqual([out.name, out.status], ['ApiError', expect.status]);
    const took = Date.now() - abortedAt;
    assert.ok(took >= (expect.atLeastMs ?? 0) && took <= (expect.atMostMs ?? Infinity), `took ${took} ms`);
    await waitFor(async () => {
      const creations = (await svc.control.log({ path: TASKS })).map((e) => e.status);
      return JSON.stringify(creations) === JSON.stringify(expect.creations);
    }, { what: `creations ${JSON.stringify(expect.creations)}` });
  });
}
