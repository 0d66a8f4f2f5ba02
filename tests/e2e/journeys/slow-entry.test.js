// A start with a stored key while the service is too slow to answer the account record: the app's
// mark and a spinner, then, at the time limit, the connection message with a retry; the key
// stays, and once the service answers again the retry enters the app.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { newProfile, openApp, painted, startedUp, textOf, visible } from '../support/session.js';
import { startStandIn } from '../support/standin.js';
import { checkpoint } from '../support/task.js';
import { waitFor } from '../support/wait.js';
import { run } from '../support/x11.js';

const NO_ANSWER = 'اتصال به تاروین برقرار نشد؛ اینترنت را بررسی کن.';
const LIMIT_MS = 15000;

let svc;
let app;
let profile;

before(async () => {
  profile = newProfile('slow-entry');
  svc = await startStandIn();
  app = await openApp({ env: profile.env, log: 'slow-entry' });
  await startedUp(app);
});

after(async () => {
  await app?.close();
  await svc?.stop();
  profile?.remove();
});

test('a /me slower than the limit: spinner, then the connection message; retry enters', async () => {
  const stored = await app.driver.invoke('key_set', { key: svc.key });
  assert.equal(stored.error, undefined);
  await svc.control.fault({ path: '/api/v1/me', delay_ms: LIMIT_MS + 20000, times: null });
  await svc.control.clearLog();
  const started = Date.now();
  await app.driver.request('POST', `/session/${app.driver.session}/refresh`, {});

  await waitFor(() => visible(app.driver, '#starting .spin'), { what: 'the spinner' });
  assert.equal(await visible(app.driver, '#starting .login-icon'), true, 'the app\'s mark');
  assert.equal(await visible(app.driver, '#login'), false);
  assert.equal(await visible(app.driver, '#app'), false);
  await waitFor(async () => (await svc.control.log({ path: '/api/v1/me' })).length > 0, { what: 'the /me request' });
  await painted(app.driver);
  checkpoint('slow-entry-waiting');

  await waitFor(() => visible(app.driver, '#login-retry'), { timeout: LIMIT_MS + 20000, what: 'the retry' });
  const waited = Date.now() - started;
  assert.ok(waited >= LIMIT_MS - 1000, `the message came after ${waited} ms, before the limit`);
  assert.equal(await textOf(app.driver, '#login-err'), NO_ANSWER);
  assert.equal(await visible(app.driver, '#starting'), false);
  assert.equal(await visible(app.driver, '#app'), false);
  assert.deepEqual(await app.driver.invoke('key_get'), { value: svc.key });
  assert.equal(run('secret-tool', ['lookup', 'account', 'api-key']), svc.key);
  await painted(app.driver);
  checkpoint('slow-entry-no-answer');

  await svc.control.clearFaults();
  await app.driver.click('#login-retry');
  await waitFor(() => visible(app.driver, '#app'), { what: 'the app after the retry' });
  await waitFor(() => app.driver.run("return document.querySelectorAll('#chat-model option').length > 0"),
    { what: 'the model lists' });
  assert.equal(await visible(app.driver, '#login'), false);
  const me = await svc.control.log({ path: '/api/v1/me' });
  assert.equal(me.at(-1).headers.authorization, `Bearer ${svc.key}`);
  await painted(app.driver);
  checkpoint('slow-entry-entered');
});
