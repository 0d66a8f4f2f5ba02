import { test, before, after, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { DEMO_PLAN } from '../../../devservice/plans.js';
import { startStandIn } from './support.js';

let svc;
before(async () => { svc = await startStandIn(); });
after(() => svc.close());
beforeEach(() => svc.control.reset());

// The start of a real JPEG in base64, which is all the service looks at.
const SHOT = Buffer.from([0xff, 0xd8, 0xff, 0xe0, 0, 0x10, 0x4a, 0x46]).toString('base64');
const client = { os: 'macos', version: '0.4.0', width: 1440, height: 900 };
const stepBody = (extra = {}) => ({
  screenshots: [SHOT], width: 1001, height: 601, result: 'Nothing has been done yet; this is the first step.',
  context: { app: 'Finder', title: 'Desktop', password_focused: false }, ...extra,
});

async function post(path, body, key = svc.demoKey) {
  const res = await fetch(svc.url + path, {
    method: 'POST',
    headers: { Authorization: `Bearer ${key}`, 'Content-Type': 'application/json' },
    body: JSON.stringify(body),
  });
  return { status: res.status, body: await res.json() };
}
const create = () => post('/api/v1/agent/tasks', { goal: 'یک پوشه بساز', max_steps: 60, quoted_price_units: 15, client });

test('a scripted plan steps through its actions to its final answer', async () => {
  await svc.control.plan({
    steps: [
      { action: { type: 'click', x: '50%', y: '100%', target: 'دکمه' }, needs_confirm: true },
      { action: { type: 'ask_user', question: 'کدام؟' } },
      { status: 'done', summary: 'تمام شد.' },
    ],
  });
  const { body: task } = await create();
  assert.equal(typeof task.id, 'number');
  const step = (extra) => post(`/api/v1/agent/tasks/${task.id}/step`, stepBody(extra));

  const first = await step();
  assert.deepEqual(first.body.action, { type: 'click', x: 500, y: 600, target: 'دکمه' });
  assert.equal(first.body.status, 'running');
  assert.equal(first.body.needs_confirm, true);
  const second = await step({ screenshots: [SHOT, SHOT], result: 'Clicked at (500, 600).' });
  assert.deepEqual(second.body.action, { type: 'ask_user', question: 'کدام؟' });
  assert.equal(second.body.needs_confirm, false);
  const last = await step({ screenshots: [SHOT, SHOT, SHOT] });
  assert.equal(last.body.status, 'done');
  assert.equal(last.body.summary, 'تمام شد.');
  // A finished task keeps answering its final record, and a stop does not change it.
  assert.equal((await step()).body.status, 'done');
  assert.equal((await post(`/api/v1/agent/tasks/${task.id}/stop`, { reason: 'user' })).body.status, 'done');

  const sent = await svc.control.log({ path: `/api/v1/agent/tasks/${task.id}/step` });
  assert.deepEqual(sent.map((e) => e.body.screenshots.length), [1, 2, 3, 1]);
  assert.equal(sent[1].body.result, 'Clicked at (500, 600).');
});

test('stop ends a running task with its reason and no summary', async () => {
  const { body: task } = await create();
  const stop = await post(`/api/v1/agent/tasks/${task.id}/stop`, { reason: 'hotkey' });
  assert.equal(stop.status, 200);
  assert.equal(stop.body.status, 'stopped');
  assert.equal(stop.body.reason, 'hotkey');
  assert.ok(!('summary' in stop.body));
  assert.equal((await post(`/api/v1/agent/tasks/${task.id}/stop`, { reason: 'later' })).status, 400);
});

test('the credit caps max_steps, which ends the task with reason max_steps', async () => {
  await svc.control.credit(2);
  const { body: task } = await create();
  assert.equal(task.max_steps, 2);
  for (let i = 0; i < 2; i++) assert.equal((await post(`/api/v1/agent/tasks/${task.id}/step`, stepBody())).body.status, 'running');
  await svc.control.credit(100);
  const end = await post(`/api/v1/agent/tasks/${task.id}/step`, stepBody());
  assert.deepEqual([end.body.status, end.body.reason], ['stopped', 'max_steps']);
  await svc.control.credit(0);
  assert.equal((await create()).status, 402);
});

test('task_steps grants its own count of steps, still capped by the credit', async () => {
  for (const [setting, credit, steps] of [[0, 500, 60], [1000, 5000, 1000], [1000, 200, 200]]) {
    await svc.control.config({ task_steps: setting });
    await svc.control.credit(credit);
    assert.equal((await create()).body.max_steps, steps, `task_steps ${setting}, credit ${credit}`);
  }
});

test('a stale quoted price gets 409; bad steps, unknown and foreign tasks get 4xx', async () => {
  const stale = await post('/api/v1/agent/tasks', { goal: 'هدف', max_steps: 60, quoted_price_units: 14, client });
  assert.equal(stale.status, 409);
  const { body: task } = await create();
  const path = `/api/v1/agent/tasks/${task.id}/step`;
  const bad = [
    stepBody({ screenshots: [] }),
    stepBody({ screenshots: [SHOT, SHOT, SHOT, SHOT] }),
    stepBody({ screenshots: [`data:image/jpeg;base64,${SHOT}`] }),
    stepBody({ screenshots: [Buffer.from('not a jpeg').toString('base64')] }),
    stepBody({ width: 10.5 }),
    stepBody({ result: null }),
    stepBody({ context: { app: 'Finder', title: 'x' } }),
    'not an object',
  ];
  for (const body of bad) {
    const res = await post(path, body);
    assert.equal(res.status, 400, JSON.stringify(body).slice(0, 120));
    assert.equal(typeof res.body.error, 'string');
  }
  assert.equal((await post('/api/v1/agent/tasks/9999/step', stepBody())).status, 404);
  const { key } = await svc.control.account();
  assert.equal((await post(path, stepBody(), key)).status, 404);
  assert.equal((await post(path, stepBody(), 'tk_live_0000000000000000000000000000000000000000')).status, 401);
});

test('the demo plan runs to a done answer with a summary', async () => {
  const { body: task } = await create();
  const answers = [];
  for (let i = 0; i < DEMO_PLAN.steps.length; i++) {
    answers.push((await post(`/api/v1/agent/tasks/${task.id}/step`, stepBody())).body);
  }
  const kinds = answers.filter((a) => a.status === 'running').map((a) => a.action.type);
  assert.deepEqual(kinds, ['wait', 'move', 'ask_user', 'scroll', 'click', 'handover']);
  assert.ok(answers.filter((a) => a.status === 'running').every((a) => a.action.x === undefined || Number.isInteger(a.action.x)));
  assert.equal(answers.at(-1).status, 'done');
  assert.ok(answers.at(-1).summary);
});
