// The runner bar's own stop button, pressed with the pointer while the host performs a long
// action: the host's stop flag is set at once, so a 10-second wait ends at the press instead of
// running out (the runner's own stop alone would end the task only after the wait), and a long
// typing ends within a moment of the press. The press takes no focus from the window typed into:
// keys typed after it would otherwise go into the bar and hold its page up.
import { after, afterEach, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { pressRunner } from '../support/session.js';
import { PATIENCE, agreeToConsent, settle, startFromChat, untilCard, untilRunner } from '../support/task.js';
import { closeStage, openStage } from '../support/stage.js';
import { waitFor } from '../support/wait.js';

const WAITING = 'صبر می‌کنم صفحه آماده شود…';
const WAIT_S = 10;

let svc;
let fx;
let app;
let profile;
let consented = false;

before(async () => {
  ({ profile, svc, fx, app } = await openStage('bar-stop', { fixture: true }));
});

afterEach(() => settle(app));

after(() => closeStage({ profile, svc, fx, app }));

test('the bar\'s stop button ends a wait under way at the press', async () => {
  await svc.control.plan({ steps: [{ action: { type: 'wait', seconds: WAIT_S } }, { status: 'done', summary: 'صبر تمام شد.' }] });
  await fx.activate();
  await startFromChat(app, 'صبر می‌کنم و با دکمه‌ی نوار متوقفش می‌کنی');
  await agreeToConsent(app);
  consented = true;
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

// Persian letters are bound to spare keys (the layout has none of them), ASCII is on the layout;
// either way the text goes in pieces, with the stop flag looked at before each. Typed whole, each
// text takes well over ten seconds here. The test window is busy with every key, so its reports
// of the text lag behind the typing: what it holds is read once it has settled.
for (const [what, text] of [
  ['10 000 Persian characters', 'سلام دنیا '.repeat(1000)],
  ['10 000 ASCII characters', 'lorem ipsum '.repeat(834).slice(0, 10000)],
]) {
  test(`the bar's stop button ends a typing of ${what} at the press`, async () => {
    fx.send('reset');
    await svc.control.plan({ steps: [{ action: { type: 'type', text } }] });
    await fx.activate();
    await startFromChat(app, 'یک متن بلند می‌نویسم و با دکمه‌ی نوار متوقفش می‌کنی');
    if (!consented) {
      await agreeToConsent(app);
      consented = true;
    }
    await untilRunner(app, (v) => v.bar.startsWith('تایپ «') && v.buttons['bar-stop'], 'the typing under way');
    await app.inRunner("window.tookFocus = false; window.onfocus = () => { window.tookFocus = true; }; return true;");
    const began = Date.now();
    await pressRunner(app, 'bar-stop');
    const end = await untilCard(app, (c) => c.state === 'stopped', 'stopped');
    const took = Date.now() - began;
    assert.equal(end.summary, 'متوقفش کردی.');
    // The bar took no focus from the window typed into, so no key went into the bar itself.
    assert.equal(await app.inRunner('return window.tookFocus'), false, 'the bar took the keyboard focus');
    // The task ends only once the host's typing has returned.
    assert.ok(took < 4000, `the task ended ${took} ms after the press began`);
    // When the text last grew, watched until it has stayed the same for two seconds.
    const last = { entry: fx.state.entry, time: Date.now() };
    await waitFor(() => {
      if (fx.state.entry !== last.entry) Object.assign(last, { entry: fx.state.entry, time: Date.now() });
      return last.entry.length > 0 && Date.now() - last.time > 2000;
    }, { timeout: PATIENCE, interval: 20, what: 'the test window to settle' });
    assert.ok(last.entry.length < [...text].length, `typed ${last.entry.length} of ${[...text].length} characters`);
    assert.ok(text.startsWith(last.entry), 'what was typed is the text\'s start');
  });
}
