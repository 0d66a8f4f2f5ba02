// Faults of the service on the real binary: it stops answering during a task and comes back, a
// 401 in the chat, and no service at all when the app starts.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { openApp, painted, pressRunner, textOf, visible } from '../support/session.js';
import { agreeToConsent, checkpoint, dialogShown, startFromChat, stepCalls, untilCard, untilRunner } from '../support/task.js';
import { closeStage, openStage } from '../support/stage.js';
import { waitFor } from '../support/wait.js';
import { run } from '../support/x11.js';

const NO_ANSWER = 'اتصال به تاروین برقرار نشد؛ اینترنت را بررسی کن.';

let svc;
let app;
let profile;

before(async () => {
  ({ profile, svc, app } = await openStage('faults'));
});

after(() => closeStage({ profile, svc, app }));

test('the service stops answering during a task; "دوباره امتحان کن" goes on once it is back', async () => {
  await svc.control.plan({ steps: [{ action: { type: 'wait', seconds: 0.5 } }, { status: 'done', summary: 'بعد از قطعی تمام شد.' }] });
  await svc.control.fault({ path: '/api/v1/agent/tasks/*', close: true, times: null });
  await startFromChat(app, 'یک لحظه صبر کن و تمام کن');
  await agreeToConsent(app);

  const failed = await untilRunner(app, (v) => dialogShown(v) && v.title === 'یک مشکل پیش آمد', 'the failed step');
  assert.equal(failed.text, NO_ANSWER);
  assert.equal(failed.yes, 'دوباره امتحان کن');
  assert.equal(failed.no, 'توقف');
  checkpoint('faults-step-failed');
  assert.deepEqual((await stepCalls(svc)).map((e) => e.status), [0], 'the step went unanswered');

  await svc.control.clearFaults();
  await pressRunner(app, 'dlg-yes');
  const done = await untilCard(app, (c) => c.state === 'done', 'done');
  assert.equal(done.summary, 'بعد از قطعی تمام شد.');
  assert.deepEqual((await stepCalls(svc)).map((e) => e.status), [0, 200, 200]);
});

test('a 401 in the chat shows its message and leaves the person signed in', async () => {
  await svc.control.fault({ path: '/api/v1/chat/completions', status: 401, error: 'کلید پذیرفته نشد.' });
  await app.driver.click('#mode [data-mode="chat"]');
  await app.driver.run(`const input = document.getElementById('input');
    input.value = 'سلام'; input.dispatchEvent(new Event('input'));`);
  await app.driver.click('#send');
  await waitFor(async () => (await app.driver.run(`const all = document.querySelectorAll('#msgs .msg.assistant');
    return all[all.length - 1]?.textContent ?? '';`)).includes('کلید پذیرفته نشد.'), { what: 'the failure in the reply' });
  await painted(app.driver);
  checkpoint('faults-chat-401');
  assert.equal(await visible(app.driver, '#app'), true);
  assert.equal(await visible(app.driver, '#login'), false);
  assert.deepEqual(await app.driver.invoke('key_get'), { value: svc.key });
  assert.equal(run('secret-tool', ['lookup', 'account', 'api-key']), svc.key);
});

test('with the service unreachable at start, the sign-in page says so and the key stays', async () => {
  await app.close();
  app = null;
  await svc.stop();
  app = await openApp({ env: profile.env, log: 'faults' });
  await waitFor(() => visible(app.driver, '#login-err'), { what: 'the sign-in page with its message' });
  assert.equal(await textOf(app.driver, '#login-err'), NO_ANSWER);
  assert.equal(await visible(app.driver, '#app'), false);
  assert.equal(run('secret-tool', ['lookup', 'account', 'api-key']), svc.key);
  await painted(app.driver);
  checkpoint('faults-unreachable');
});
