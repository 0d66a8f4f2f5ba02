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

// A control that sends waits for the person's yes, whoever finds it: the page, by the element
// under a click, or the host's guard, by the focus as it is when keys go out (the page does not
// judge keys but for Enter in a messenger). After a no it is not pressed, after a yes it is.
const SENDS = [
  {
    what: 'a click on "Send"',
    goal: 'دکمه‌ی Send را بزن',
    action: () => {
      const screen = screenSize();
      const send = fx.centre('send');
      return { type: 'click', x: share(send.x, screen.width), y: share(send.y, screen.height) };
    },
    names: /«Send»/,
    result: /^Clicked at /,
    checkpoint: 'safety-confirm',
  },
  {
    what: 'space on "Send", focused by a tab from the password field',
    goal: 'با صفحه‌کلید Send را بزن',
    focus: 'password',
    before: [{ action: { type: 'key', keys: 'tab' } }],
    action: () => ({ type: 'key', keys: 'space' }),
    names: /کلید space را بزند \(Send\)/,
    result: /^Pressed space\.$/,
  },
];

for (const c of SENDS) {
  test(`${c.what} waits for yes: not done after no, done after yes`, async () => {
    const before = c.before ?? [];
    fx.send('reset');
    if (c.focus) fx.send(`focus-${c.focus}`);
    await fx.until((s) => s.clicks === 0 && (!c.focus || s.focus === c.focus), 'the test window ready');
    const action = c.action();
    await svc.control.clearLog();
    await svc.control.plan({ steps: [...before, { action }, { action }, { status: 'done', summary: 'فرستادم.' }] });
    await fx.activate();
    await start(c.goal);

    const asked = await untilRunner(app, (v) => dialogShown(v) && v.title === 'تأیید لازم است', 'the first confirmation');
    assert.match(asked.text, c.names, 'the question names the button');
    assert.equal(asked.yes, 'انجام بده');
    assert.equal(asked.no, 'نه، انجام نده');
    assert.equal(asked.picture, true, 'the capture is shown');
    if (c.checkpoint) checkpoint(c.checkpoint);
    assert.equal(fx.state.clicks, 0, 'nothing is pressed while the question is open');
    await pressRunner(app, 'dlg-no');

    // The refusal goes to the service with the next step; the button was never pressed.
    const no = before.length + 1;
    await waitFor(async () => (await stepCalls(svc)).length > no, { timeout: PATIENCE, what: 'the step after no' });
    assert.equal((await stepCalls(svc))[no].body.result, DECLINED);
    assert.equal(fx.state.clicks, 0);

    await untilRunner(app, (v) => dialogShown(v) && v.title === 'تأیید لازم است', 'the second confirmation');
    assert.equal(fx.state.clicks, 0);
    await pressRunner(app, 'dlg-yes');
    await fx.until((s) => s.clicks === 1, 'the press after yes', PATIENCE);
    const done = await untilCard(app, (x) => x.state === 'done', 'done');
    assert.equal(done.summary, 'فرستادم.');
    assert.equal(fx.state.clicks, 1);
    assert.match((await stepCalls(svc))[no + 1].body.result, c.result);
  });
}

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
