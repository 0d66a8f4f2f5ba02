// A computer task from the chat, carried out on a real window: the service's plan clicks the
// fixture's entry, types Persian text and presses Enter; the card, the runner, the frame and the
// main window follow the task from its start to its end.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { painted } from '../support/session.js';
import { PATIENCE, agreeToConsent, checkpoint, share, startFromChat, stepCalls, taskWindows, untilCard } from '../support/task.js';
import { closeStage, openStage } from '../support/stage.js';
import { waitFor } from '../support/wait.js';
import { activeWindow, run, screenSize } from '../support/x11.js';

const GOAL = 'در پنجره‌ی آزمایشی بنویس سلام تاروین';
const TYPED = 'سلام تاروین ۱۴۰۳';
const SUMMARY = 'نوشتم و Enter را زدم.';

let svc;
let fx;
let app;
let profile;

before(async () => {
  ({ profile, svc, fx, app } = await openStage('computer-task', { fixture: true }));
});

after(() => closeStage({ profile, svc, fx, app }));

test('a plan clicks the entry, types Persian text and presses Enter in a real window', async () => {
  const screen = screenSize();
  const entry = fx.centre('text');
  // The focus starts in the password field, so only a click that lands puts the text where it belongs.
  await fx.activate();
  run('xdotool', ['key', 'Tab']);
  await fx.until((s) => s.focus === 'password', 'the focus in the password field');

  await svc.control.plan({ steps: [
    { action: { type: 'click', x: share(entry.x, screen.width), y: share(entry.y, screen.height), target: 'کادر متن' } },
    { action: { type: 'type', text: TYPED } },
    { action: { type: 'key', keys: 'enter' } },
    { status: 'done', summary: SUMMARY },
  ] });

  await startFromChat(app, GOAL);
  await agreeToConsent(app);

  await untilCard(app, (c) => c.steps.includes('شروع شد'), 'started');
  const during = await waitFor(() => { const w = taskWindows(app); return !w.main && w.runner && w.frames === 4 && w; },
    { timeout: PATIENCE, what: 'main minimized, the bar and the frame up' });
  assert.deepEqual(during, { main: false, runner: true, frames: 4 });
  checkpoint('task-started');

  await fx.until((s) => s.entry === TYPED, 'the typed text in the entry', PATIENCE);
  checkpoint('task-typed');

  const done = await untilCard(app, (c) => c.state === 'done', 'done');
  assert.equal(done.label, 'انجام شد');
  assert.equal(done.summary, SUMMARY);
  assert.deepEqual(done.steps, ['شروع شد', 'کلیک: کادر متن', `تایپ «${TYPED}»`, 'کلید enter']);
  assert.equal(done.stop, false);

  const closed = await waitFor(() => { const w = taskWindows(app); return w.main && !w.runner && w.frames === 0 && w; },
    { timeout: PATIENCE, what: 'the bar and the frame gone, main back' });
  assert.deepEqual(closed, { main: true, runner: false, frames: 0 });
  await waitFor(() => activeWindow() === app.mainId, { what: 'main in front' });
  await painted(app.driver);
  checkpoint('task-done');

  assert.equal(fx.state.entry, TYPED);
  assert.equal(fx.state.password, '', 'nothing went into the password field');
  const results = (await stepCalls(svc)).map((e) => e.body.result);
  assert.equal(results.length, 4);
  assert.equal(results[0], 'Nothing has been done yet; this is the first step.');
  assert.match(results[1], /^Clicked at /);
  // The entry is readable through accessibility, so the result says what it shows.
  assert.equal(results[2], `Typed ${[...TYPED].length} characters; the field shows all of them.`);
  assert.equal(results[3], 'Pressed enter.');
  const [task] = await svc.control.tasks();
  assert.equal(task.status, 'done');
});
