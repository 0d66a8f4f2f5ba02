// The runner's safety rules on the real desktop: a click on a button named "Send" waits for the
// person's yes, and a terminal in front is handed back to the person without its picture ever
// leaving the computer.
import { after, afterEach, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { startFixture } from '../support/fixture.js';
import { pressRunner, runnerView } from '../support/session.js';
import {
  PATIENCE, agreeToConsent, checkpoint, dialogShown, settle, share, startFromChat, stepCalls, untilCard, untilRunner,
} from '../support/task.js';
import { closeStage, openStage } from '../support/stage.js';
import { waitFor } from '../support/wait.js';
import { screenSize } from '../support/x11.js';

const DECLINED = 'The person declined this action. Do not do it; find another way, ask them, or finish.';
const BLOCKED_DONE = 'A password manager, terminal, bank or payment window was in front; the person dealt with it and pressed continue.';

let svc;
let fx;
let app;
let profile;
let consented = false;

before(async () => {
  ({ profile, svc, fx, app } = await openStage('safety', { fixture: true }));
});

afterEach(() => settle(app));

after(() => closeStage({ profile, svc, fx, app }));

async function start(goal) {
  await startFromChat(app, goal);
  if (!consented) {
    await agreeToConsent(app);
    consented = true;
  }
}

// A window the way a terminal without accessibility shows itself: only its X class names it.
const startTerminal = () => startFixture({ args: ['--class=XTerm', '--name=xterm', 'user@host: ~'], env: { NO_AT_BRIDGE: '1' } });

// The consent dialog takes the keyboard focus; the bar gives it back to the person's window, so
// the first capture names the terminal and hands it over instead of sending it.
test('at the first task, a terminal in front is handed over after the consent', async () => {
  const term = await startTerminal();
  try {
    await svc.control.clearLog();
    await svc.control.plan({ steps: [{ action: { type: 'wait', seconds: 1 } }] });
    await term.activate();
    await start('در ترمینال فهرست پرونده‌ها را ببین');
    await waitFor(async () => (await stepCalls(svc)).length > 0 || dialogShown(await runnerView(app)),
      { timeout: PATIENCE, what: 'a step or a dialog' });
    assert.deepEqual((await stepCalls(svc)).map((e) => e.body.context.app), [], 'no step went out with the terminal on the screen');
  } finally {
    await settle(app);
    await term.stop();
  }
});

test('a click on "Send" waits for yes: not done after no, done after yes', async () => {
  const screen = screenSize();
  const send = fx.centre('send');
  const click = { type: 'click', x: share(send.x, screen.width), y: share(send.y, screen.height) };
  await svc.control.clearLog();
  await svc.control.plan({ steps: [{ action: click }, { action: click }, { status: 'done', summary: 'فرستادم.' }] });
  await fx.activate();
  await start('دکمه‌ی Send را بزن');

  const asked = await untilRunner(app, (v) => dialogShown(v) && v.title === 'تأیید لازم است', 'the first confirmation');
  assert.match(asked.text, /«Send»/, 'the question names the button under the click');
  assert.equal(asked.yes, 'انجام بده');
  assert.equal(asked.no, 'نه، انجام نده');
  assert.equal(asked.picture, true, 'the capture is shown with the point circled');
  checkpoint('safety-confirm');
  assert.equal(fx.state.clicks, 0, 'nothing is clicked while the question is open');
  await pressRunner(app, 'dlg-no');

  // The refusal goes to the service with the next step; the button was never pressed.
  await waitFor(async () => (await stepCalls(svc)).length >= 2, { timeout: PATIENCE, what: 'the step after no' });
  assert.equal((await stepCalls(svc))[1].body.result, DECLINED);
  assert.equal(fx.state.clicks, 0);

  await untilRunner(app, (v) => dialogShown(v) && v.title === 'تأیید لازم است', 'the second confirmation');
  assert.equal(fx.state.clicks, 0);
  await pressRunner(app, 'dlg-yes');
  await fx.until((s) => s.clicks === 1, 'the click after yes', PATIENCE);
  const done = await untilCard(app, (c) => c.state === 'done', 'done');
  assert.equal(done.summary, 'فرستادم.');
  assert.equal(fx.state.clicks, 1);
  assert.match((await stepCalls(svc))[2].body.result, /^Clicked at /);
});

// Keys are not judged by the page (but for Enter in a messenger); the host's guard checks them
// at the focus as it is when they go out, and its question is the page's own confirmation.
test('space on a focused "Send" waits for the yes the host asks for: not pressed after no, pressed after yes', async () => {
  const space = { action: { type: 'key', keys: 'space' } };
  fx.send('reset');
  fx.send('focus-password');
  await fx.until((s) => s.focus === 'password', 'the password field focused');
  await svc.control.clearLog();
  await svc.control.plan({ steps: [{ action: { type: 'key', keys: 'tab' } }, space, space, { status: 'done', summary: 'فرستادم.' }] });
  await fx.activate();
  await start('با صفحه‌کلید Send را بزن');

  await fx.until((s) => s.focus === 'send', 'the tab onto Send', PATIENCE);
  const asked = await untilRunner(app, (v) => dialogShown(v) && v.title === 'تأیید لازم است', 'the first confirmation');
  assert.match(asked.text, /کلید space را بزند \(Send\)/, 'the question names the focused button');
  assert.equal(fx.state.clicks, 0, 'nothing is pressed while the question is open');
  await pressRunner(app, 'dlg-no');
  await waitFor(async () => (await stepCalls(svc)).length >= 3, { timeout: PATIENCE, what: 'the step after no' });
  assert.equal((await stepCalls(svc))[2].body.result, DECLINED);
  assert.equal(fx.state.clicks, 0);

  await untilRunner(app, (v) => dialogShown(v) && v.title === 'تأیید لازم است', 'the second confirmation');
  await pressRunner(app, 'dlg-yes');
  await fx.until((st) => st.clicks === 1, 'the press after yes', PATIENCE);
  const done = await untilCard(app, (c) => c.state === 'done', 'done');
  assert.equal(done.summary, 'فرستادم.');
  assert.equal((await stepCalls(svc))[3].body.result, 'Pressed space.');
  assert.equal(fx.state.clicks, 1);
});

test('a terminal in front is handed back, and its capture is never sent', async () => {
  const term = await startTerminal();
  try {
    await svc.control.clearLog();
    await svc.control.plan({ steps: [{ action: { type: 'wait', seconds: 1 } }, { status: 'done', summary: 'ادامه دادم.' }] });
    await term.activate();
    await start('در ترمینال فهرست پرونده‌ها را ببین');

    const handed = await untilRunner(app, (v) => dialogShown(v) && v.title === 'این قسمت با خودت', 'the handover');
    assert.match(handed.text, /«XTerm»/);
    assert.equal(handed.yes, 'ادامه');
    checkpoint('safety-blocked');
    assert.equal((await stepCalls(svc)).length, 0, 'no step went out with the terminal in front');

    // The person closes the terminal and goes on.
    await term.stop();
    await pressRunner(app, 'dlg-yes');
    const done = await untilCard(app, (c) => c.state === 'done', 'done');
    assert.equal(done.summary, 'ادامه دادم.');
  } finally {
    await term.stop();
  }
  const steps = await stepCalls(svc);
  assert.ok(steps.length >= 1);
  assert.equal(steps[0].body.result, BLOCKED_DONE);
  assert.equal(steps[0].body.screenshots.length, 1, 'the terminal capture is not among the pictures');
  for (const s of steps) assert.notEqual(s.body.context.app, 'XTerm');
});
