// The runner bar's own stop button, pressed with the pointer while the host performs a long
// action: the host's stop flag is set at once, so a 10-second wait ends at the press instead of
// running out (the runner's own stop alone would end the task only after the wait).
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { pressRunner } from '../support/session.js';
import { agreeToConsent, startFromChat, untilCard, untilRunner } from '../support/task.js';
import { closeStage, openStage } from '../support/stage.js';

const WAITING = 'صبر می‌کنم صفحه آماده شود…';
const WAIT_S = 10;

let svc;
let fx;
let app;
let profile;

before(async () => {
  ({ profile, svc, fx, app } = await openStage('bar-stop', { fixture: true }));
});

after(() => closeStage({ profile, svc, fx, app }));

test('the bar\'s stop button ends a wait under way at the press', async () => {
  await svc.control.plan({ steps: [{ action: { type: 'wait', seconds: WAIT_S } }, { status: 'done', summary: 'صبر تمام شد.' }] });
  await fx.activate();
  await startFromChat(app, 'صبر می‌کنم و با دکمه‌ی نوار متوقفش می‌کنی');
  await agreeToConsent(app);
  const waiting = await untilRunner(app, (v) => v.bar === WAITING && v.buttons['bar-stop'], 'the wait under way');
  assert.ok(waiting.buttons['bar-stop']);
  const began = Date.now();
  await pressRunner(app, 'bar-stop');
  const end = await untilCard(app, (c) => c.state === 'stopped', 'stopped');
  const took = Date.now() - began;
  assert.equal(end.summary, 'متوقفش کردی.');
  assert.equal((await svc.control.tasks()).at(-1).stop_reason, 'user');
  // The press itself takes a moment (the pointer rests on the button before the click).
  assert.ok(took < 4000, `the task ended ${took} ms after the press began, with a ${WAIT_S} s wait under way`);
});
