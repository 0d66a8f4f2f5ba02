import { test, before, after, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { createMainApi, createRunnerApi } from '../../../ui/shared/request.js';
import { ApiError, NO_ANSWER_MESSAGE } from '../../../ui/shared/errors.js';
import { startStandIn, closedPortUrl, waitFor } from '../devservice/support.js';

let svc;
let signOuts;
let key;

function mainApi(base = svc.url) {
  return createMainApi({ base, getKey: () => key, onUnauthorized: () => { signOuts += 1; key = null; } });
}
const runnerApi = (base = svc.url) => createRunnerApi({ base, getKey: () => svc.demoKey });

before(async () => { svc = await startStandIn(); });
after(() => svc.close());
beforeEach(async () => {
  await svc.control.reset();
  await svc.control.config({ chat_piece_ms: 0, job_queued_ms: 0, job_running_ms: 0 });
  signOuts = 0;
  key = svc.demoKey;
});

async function failure(promise) {
  const e = await promise.then(() => assert.fail('the call should have failed'), (err) => err);
  assert.ok(e instanceof ApiError, `expected ApiError, got ${e}`);
  return { status: e.status, message: e.message };
}

test('both request functions turn error answers into status and message', async () => {
  const cases = [
    { fault: { status: 500, body: '<html>Internal error</html>' }, want: { status: 500, message: 'خطای 500 از سرور تاروین' } },
    { fault: { status: 503 }, want: { status: 503, message: 'خطای 503 از سرور تاروین' } },
    { fault: { status: 400, error: 'درخواست بد' }, want: { status: 400, message: 'درخواست بد' } },
    { fault: { status: 402, error: { message: 'اعتبار تمام شد' } }, want: { status: 402, message: 'اعتبار تمام شد' } },
    { fault: { status: 500, error: 42 }, want: { status: 500, message: 'خطای 500 از سرور تاروین' } },
    { fault: { status: 500, body: '' }, want: { status: 500, message: 'خطای 500 از سرور تاروین' } },
  ];
  for (const { fault, want } of cases) {
    for (const [name, api] of [['main', mainApi()], ['runner', runnerApi()]]) {
      await svc.control.fault({ path: '/api/v1/agent/quote', ...fault });
      assert.deepEqual(await failure(api('/api/v1/agent/quote')), want, `${name} ${JSON.stringify(fault)}`);
    }
  }
  assert.equal(signOuts, 0);
});

test('a 2xx answer that is not JSON reads as an empty object; JSON null stays null', async () => {
  await svc.control.fault({ path: '/api/v1/me', body: '<html>hello</html>', times: 2 });
  assert.deepEqual(await mainApi()('/api/v1/me'), {});
  assert.deepEqual(await runnerApi()('/api/v1/me'), {});
  await svc.control.fault({ path: '/api/v1/me', body: 'null', content_type: 'application/json' });
  assert.equal(await mainApi()('/api/v1/me'), null);
});

test('headers and body are sent as each window defines them', async () => {
  const api = mainApi();
  await api('/api/v1/me');
  await api('/api/v1/desktop/version', { auth: false });
  await runnerApi()('/api/v1/agent/tasks/999/stop', { method: 'POST', body: { reason: 'user' } }).catch(() => {});
  const [me, version, stop] = await svc.control.log();
  assert.equal(me.headers.accept, 'application/json');
  assert.equal(me.headers.authorization, `Bearer ${svc.demoKey}`);
  assert.equal(me.headers['content-type'], undefined);
  assert.equal(me.method, 'GET');
  assert.equal(version.headers.authorization, undefined);
  assert.equal(stop.method, 'POST');
  assert.equal(stop.headers['content-type'], 'application/json');
  assert.equal(stop.headers.authorization, `Bearer ${svc.demoKey}`);
  assert.deepEqual(stop.body, { reason: 'user' });
});

test('a 401 signs out first only in the main window and only for keyed calls', async () => {
  // Keyed call in the main window: signed out once, and the caller still gets the failure.
  key = 'tk_live_ffffffffffffffffffffffffffffffffffffffff';
  const keyed = await failure(mainApi()('/api/v1/me'));
  assert.equal(keyed.status, 401);
  assert.equal(keyed.message, 'کلید حساب معتبر نیست؛ دوباره وارد شو.');
  assert.equal(signOuts, 1);

  // Calls without the key (claim, version check) answered 401 leave the person signed in.
  key = svc.demoKey;
  await svc.control.fault({ path: '/api/v1/desktop/version', status: 401, error: 'نه' });
  await svc.control.fault({ path: '/api/v1/desktop/claim', status: 401 });
  assert.equal((await failure(mainApi()('/api/v1/desktop/version', { auth: false }))).status, 401);
  assert.equal((await failure(mainApi()('/api/v1/desktop/claim', { method: 'POST', body: { state: 'a'.repeat(64) }, auth: false }))).status, 401);
  assert.equal(signOuts, 1);
  assert.equal(key, svc.demoKey);

  // The runner has no sign-out: a 401 is an error like any other.
  await svc.control.fault({ path: '/api/v1/agent/quote', status: 401, error: 'کلید کار نامعتبر' });
  assert.deepEqual(await failure(runnerApi()('/api/v1/agent/quote')), { status: 401, message: 'کلید کار نامعتبر' });
  assert.equal(signOuts, 1);
});

test('after a sign-out, later calls go without a key and do not sign out again', async () => {
  const api = mainApi();
  await svc.control.fault({ path: '/api/v1/me', status: 401 });
  await failure(api('/api/v1/me'));
  assert.equal(signOuts, 1);
  await failure(api('/api/v1/me'));
  assert.equal(signOuts, 1);
  const [, second] = await svc.control.log({ path: '/api/v1/me' });
  assert.equal(second.headers.authorization, undefined);
});

test('a failing sign-out hook does not replace the ApiError', async () => {
  const api = createMainApi({ base: svc.url, getKey: () => svc.demoKey, onUnauthorized: () => { throw new Error('host gone'); } });
  await svc.control.fault({ path: '/api/v1/me', status: 401 });
  const originalError = console.error;
  console.error = () => {};
  try {
    assert.equal((await failure(api('/api/v1/me'))).status, 401);
  } finally {
    console.error = originalError;
  }
});

test('raw calls hand back a 2xx answer unread and take the usual error path otherwise', async () => {
  const api = mainApi();
  const job = await api('/api/v1/images', { method: 'POST', body: { model: 'tarvin-image', prompt: 'دریا', n: 1 } });
  const done = await (async () => {
    for (let i = 0; i < 200; i++) {
      const j = await api(`/api/v1/jobs/${job.id}`);
      if (j.status === 'done') return j;
      await new Promise((r) => setTimeout(r, 10));
    }
    throw new Error('job did not finish');
  })();
  const res = await api(`/api/v1/assets/${done.assets[0].id}`, { raw: true });
  assert.equal(res.headers.get('content-type'), 'image/png');
  const bytes = new Uint8Array(await res.arrayBuffer());
  assert.deepEqual([...bytes.slice(0, 4)], [0x89, 0x50, 0x4e, 0x47]);

  assert.deepEqual(await failure(api('/api/v1/assets/nothing', { raw: true })), { status: 404, message: 'این فایل پیدا نشد.' });
  await svc.control.fault({ path: '/api/v1/assets/*', status: 500, body: 'not json' });
  assert.deepEqual(await failure(api('/api/v1/assets/x', { raw: true })), { status: 500, message: 'خطای 500 از سرور تاروین' });
  assert.equal(signOuts, 0);
  await svc.control.fault({ path: '/api/v1/assets/*', status: 401 });
  assert.equal((await failure(api('/api/v1/assets/x', { raw: true }))).status, 401);
  assert.equal(signOuts, 1);
});

test('no answer at all fails with status 0 and the connection message', async () => {
  const closed = await closedPortUrl();
  const want = { status: 0, message: NO_ANSWER_MESSAGE };
  assert.deepEqual(await failure(mainApi(closed)('/api/v1/me')), want);
  assert.deepEqual(await failure(runnerApi(closed)('/api/v1/agent/quote')), want);
  // A connection dropped without an answer counts the same, and never signs out.
  await svc.control.fault({ path: '/api/v1/me', close: true, times: 2 });
  assert.deepEqual(await failure(mainApi()('/api/v1/me')), want);
  assert.deepEqual(await failure(runnerApi()('/api/v1/me')), want);
  assert.equal(signOuts, 0);
});

test('an aborted call ends at once as one that got no answer, and never signs out', async () => {
  await svc.control.fault({ path: '/api/v1/me', stall: true, times: 2 });
  const want = { status: 0, message: NO_ANSWER_MESSAGE };
  for (const api of [mainApi(), runnerApi()]) {
    const abort = new AbortController();
    const pending = failure(api('/api/v1/me', { signal: abort.signal }));
    await waitFor(async () => (await svc.control.log({ path: '/api/v1/me' })).some((e) => e.status === null),
      { what: 'the call held' });
    abort.abort();
    assert.deepEqual(await pending, want);
    await waitFor(async () => !(await svc.control.log({ path: '/api/v1/me' })).some((e) => e.status === null),
      { what: 'the held call dropped' });
  }
  assert.equal(signOuts, 0);
});

test('a call with a time limit that is not answered in time fails like no answer', async () => {
  const api = mainApi();
  await svc.control.fault({ path: '/api/v1/me', delay_ms: 3000 });
  const started = Date.now();
  assert.deepEqual(await failure(api('/api/v1/me', { timeout: 300 })), { status: 0, message: NO_ANSWER_MESSAGE });
  assert.ok(Date.now() - started < 2500, 'it failed at its limit, not when the answer came');
  await svc.control.fault({ path: '/api/v1/me', delay_ms: 100 });
  assert.deepEqual(Object.keys(await api('/api/v1/me', { timeout: 2000 })), ['id', 'name', 'credits']);
  assert.equal(signOuts, 0);
});
