// Stopping and pausing a task with real input: Esc pressed twice on the keyboard (also while the
// service never answers), the pointer moved by the person, and the stop button of the task card.
import { after, afterEach, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { pressRunner } from '../support/session.js';
import {
  PATIENCE, agreeToConsent, checkpoint, settle, share, startFromChat, stepCalls, taskWindows, untilCard, untilRunner,
} from '../support/task.js';
import { closeStage, openStage } from '../support/stage.js';
import { waitFor } from '../support/wait.js';
import { run, screenSize, windowInfo, windowsWithRole } from '../support/x11.js';

const PAUSED = 'مکث کردم چون موس یا کیبورد را تکان دادی.';
const STOPPING = 'دارم متوقف می‌کنم…';
const AFTER_PAUSE = 'The person touched the mouse or keyboard for a moment. Look at the screen again before acting.';
// The service thinks this long over the step during which the person acts.
const THINK_MS = 5000;

let svc;
let fx;
let app;
let profile;
let consented = false;

before(async () => {
  ({ profile, svc, fx, app } = await openStage('stopping', { fixture: true }));
});

afterEach(() => settle(app));

after(() => closeStage({ profile, svc, fx, app }));

// The watcher ignores the keyboard for 300 ms after it is armed, which is just before the
// first capture; a person's keys that early would not count.
const ARMING_QUIET_MS = 300;

// Starts a task whose first answer (typing into the fixture) comes only after THINK_MS, or never
// with `stall`, and waits until that step call is under way and the watcher listens.
async function startThinking(goal, rest = [], { stall = false } = {}) {
  fx.send('reset');
  await svc.control.clearLog();
  await svc.control.plan({ steps: [{ action: { type: 'type', text: 'نباید نوشته شود' }, delay_ms: THINK_MS }, ...rest] });
  if (stall) await svc.control.fault({ path: '/api/v1/agent/tasks/*/step', stall: true });
  await fx.activate();
  await startFromChat(app, goal);
  if (!consented) {
    await agreeToConsent(app);
    consented = true;
  }
  const [first] = await waitFor(async () => { const c = await stepCalls(svc); return c.length === 1 && c; },
    { timeout: PATIENCE, what: 'the first step call' });
  await waitFor(() => Date.now() > first.time + ARMING_QUIET_MS, { what: 'the watcher to listen' });
}

const stopReason = async () => (await svc.control.tasks()).at(-1).stop_reason;
// The runner reports an action just before it has it performed.
const typed = (card) => card.steps.some((line) => line.startsWith('تایپ'));

// Two presses as a hand makes them: each key held for a moment.
const escTwice = () => run('xdotool', ['keydown', 'Escape', 'sleep', '0.1', 'keyup', 'Escape', 'sleep', '0.15',
  'keydown', 'Escape', 'sleep', '0.1', 'keyup', 'Escape']);

// The runner gives the stop call to the service this long before it closes the task regardless.
const STOP_LIMIT_MS = 10000;

test('Esc pressed twice stops the task with "hotkey"; the pending action is dropped', async () => {
  await startThinking('با Esc متوقفش می‌کنم');
  escTwice();
  await untilRunner(app, (v) => v.bar === STOPPING, 'the stopping text');
  const end = await untilCard(app, (c) => c.state === 'stopped', 'stopped');
  assert.equal(end.label, 'متوقف شد');
  assert.equal(end.summary, 'با دو بار Esc متوقف شد.');
  assert.equal(await stopReason(), 'hotkey');
  assert.equal(typed(end), false, 'the answer that came after the stop was not acted on');
  assert.equal(fx.state.entry, '');
});

test('Esc twice while the service holds the step unanswered: the task closes within the stop call\'s limit', async () => {
  await startThinking('وقتی سرویس جواب نمی‌دهد متوقفش می‌کنم', [], { stall: true });
  await waitFor(() => { const w = taskWindows(app); return !w.main && w.runner && w.frames === 4; },
    { what: 'the bar and frame up, the main window away' });
  escTwice();
  const pressed = Date.now();
  await waitFor(() => {
    const w = taskWindows(app);
    return w.main && !w.runner && w.frames === 0;
  }, { timeout: STOP_LIMIT_MS, what: 'the bar and frame gone and the main window back' });
  const end = await untilCard(app, (c) => c.state === 'stopped', 'stopped');
  assert.ok(Date.now() - pressed < STOP_LIMIT_MS, `closed ${Date.now() - pressed} ms after the presses`);
  checkpoint('stopping-stalled');
  assert.equal(end.label, 'متوقف شد');
  assert.equal(end.summary, 'با دو بار Esc متوقف شد.');
  assert.equal(await stopReason(), 'hotkey');
  // The runner gave up the step call: the stand-in saw its connection close unanswered.
  await waitFor(async () => (await stepCalls(svc))[0].status === 0, { what: 'the held step call dropped' });
  assert.equal(typed(end), false);
  assert.equal(fx.state.entry, '');
});

test('moving the pointer pauses the task; it goes on after "ادامه" without the dropped action', async () => {
  await startThinking('با موس مکثش می‌کنم', [{ status: 'done', summary: 'بعد از مکث تمام شد.' }]);
  run('xdotool', ['mousemove', '--sync', '300', '700', 'mousemove', '--sync', '340', '720']);
  const paused = await untilRunner(app, (v) => v.paused && v.bar === PAUSED, 'the pause');
  assert.ok(paused.buttons['bar-resume'], 'the bar offers to go on');
  checkpoint('stopping-paused');
  // The answer of the step under way arrives while paused and is dropped.
  await waitFor(async () => (await stepCalls(svc))[0].status === 200, { what: 'the first step answered' });
  assert.equal((await stepCalls(svc)).length, 1, 'nothing more is asked while paused');
  assert.equal(fx.state.entry, '');

  await pressRunner(app, 'bar-resume');
  const end = await untilCard(app, (c) => c.state === 'done', 'done');
  assert.equal(end.summary, 'بعد از مکث تمام شد.');
  const steps = await stepCalls(svc);
  assert.equal(steps.length, 2);
  assert.equal(steps[1].body.result, AFTER_PAUSE);
  assert.equal(typed(end), false, 'the action answered during the pause was never done');
  assert.equal(fx.state.entry, '');
});

test('the stop button of the task card ends the task', async () => {
  await startThinking('با دکمه‌ی توقف تمامش می‌کنم');
  // The person brings the app back from the task bar and presses the card's stop.
  run('xdotool', ['windowactivate', '--sync', app.mainId]);
  await app.driver.click('#msgs .task [data-stop]');
  await untilRunner(app, (v) => v.bar === STOPPING, 'the stopping text');
  const end = await untilCard(app, (c) => c.state === 'stopped', 'stopped');
  assert.equal(end.summary, 'متوقفش کردی.');
  assert.equal(end.stop, false, 'the ended card has no stop button');
  assert.equal(await stopReason(), 'user');
  assert.equal(typed(end), false);
  assert.equal(fx.state.entry, '');
});

test('two short Esc taps, with no hold at all, stop the task', async () => {
  await startThinking('با دو ضربه‌ی Esc متوقفش می‌کنم');
  // Far shorter than any sampling of the keyboard would see.
  run('xdotool', ['key', '--delay', '0', 'Escape', 'sleep', '0.2', 'key', '--delay', '0', 'Escape']);
  const end = await untilCard(app, (c) => c.state === 'stopped', 'stopped');
  assert.equal(end.summary, 'با دو بار Esc متوقف شد.');
  assert.equal(await stopReason(), 'hotkey');
});

// The app's own input: its clicks, its typing and its own "esc" pressed twice.
test('the app\'s own clicks, typing and Esc presses neither pause nor stop the task', async () => {
  fx.send('reset');
  await svc.control.clearLog();
  const screen = screenSize();
  const entry = fx.centre('text');
  const at = { x: share(entry.x, screen.width), y: share(entry.y, screen.height) };
  await svc.control.plan({ steps: [
    { action: { type: 'click', ...at } },
    { action: { type: 'type', text: 'abc' } },
    { action: { type: 'key', keys: 'esc' } },
    { action: { type: 'key', keys: 'esc' } },
    { action: { type: 'double_click', ...at } },
    { status: 'done', summary: 'کارهای خودم بود.' },
  ] });
  await fx.activate();
  await startFromChat(app, 'خودم کلیک و تایپ می‌کنم');
  if (!consented) {
    await agreeToConsent(app);
    consented = true;
  }
  const end = await untilCard(app, (c) => c.state === 'done', 'done');
  assert.equal(end.summary, 'کارهای خودم بود.');
  // A pause would have sent its own text as a step's result.
  const results = (await stepCalls(svc)).map((e) => e.body.result);
  assert.deepEqual(results.slice(1).map((r) => r.split(' ')[0]), ['Clicked', 'Typed', 'Pressed', 'Pressed', 'Double-clicked']);
  assert.equal(fx.state.entry, 'abc');
});

// The window manager's close request (Alt+F4, a task bar's close), as _NET_CLOSE_WINDOW.
const closeRequest = (id) => run('wmctrl', ['-i', '-c', id]);

test('a close request on the runner stops the task and hides it; frames stay; the next task runs', async () => {
  await startThinking('با بستن پنجره متوقفش می‌کنم');
  const top = await waitFor(() => { const id = windowsWithRole('frame-t')[0]; return id && windowInfo(id).viewable && id; },
    { what: 'the frame up', timeout: PATIENCE });
  // A frame piece ignores the request; were it destroyed with its view, taking the frame down
  // at the stop would end the app.
  closeRequest(top);
  closeRequest(app.agentId);
  await waitFor(() => !taskWindows(app).runner, { what: 'the runner hidden' });
  const end = await untilCard(app, (c) => c.state === 'stopped', 'stopped');
  assert.equal(end.summary, 'متوقفش کردی.');
  assert.equal(await stopReason(), 'user');
  assert.equal(typed(end), false);
  assert.equal(fx.state.entry, '');

  // The same windows serve the next task, which runs to its end.
  fx.send('reset');
  await svc.control.plan({ steps: [{ action: { type: 'type', text: 'بعدی' } }, { status: 'done', summary: 'کار بعدی تمام شد.' }] });
  await fx.activate();
  await startFromChat(app, 'کار بعدی بعد از بستن');
  await fx.until((st) => st.entry === 'بعدی', 'the next task typing', PATIENCE);
  const next = await untilCard(app, (c) => c.state === 'done', 'the next task done');
  assert.equal(next.summary, 'کار بعدی تمام شد.');
});

// Last in this file: after thousands of keys bound and given back, the next task of the same
// session was seen to stop right after a pause, with no Esc pressed; not yet understood.
test('Esc pressed twice stops a long typing under way within a moment', async () => {
  // 10 000 characters cycling through 400 that no key of the layout types: each is bound to a
  // spare key first, and the spare keys run out and are given back again and again, so the
  // typing takes many seconds (text the layout has would be done in a moment).
  const text = Array.from({ length: 10000 }, (_, i) => String.fromCodePoint(0x4E00 + (i % 400))).join('');
  fx.send('reset');
  await svc.control.clearLog();
  await svc.control.plan({ steps: [{ action: { type: 'type', text } }] });
  await fx.activate();
  await startFromChat(app, 'یک متن بلند می‌نویسم');
  if (!consented) {
    await agreeToConsent(app);
    consented = true;
  }
  await waitFor(() => fx.state.entry.length >= 100, { timeout: PATIENCE, interval: 20, what: 'the typing under way' });
  run('xdotool', ['keydown', 'Escape', 'sleep', '0.1', 'keyup', 'Escape', 'sleep', '0.15',
    'keydown', 'Escape', 'sleep', '0.1', 'keyup', 'Escape']);
  const pressed = Date.now();
  // When the text last grew, watched until it has stayed the same for two seconds.
  const last = { length: fx.state.entry.length, time: pressed };
  await waitFor(() => {
    if (fx.state.entry.length !== last.length) Object.assign(last, { length: fx.state.entry.length, time: Date.now() });
    return Date.now() - last.time > 2000;
  }, { timeout: PATIENCE, interval: 20, what: 'the typing to end' });
  const end = await untilCard(app, (c) => c.state === 'stopped', 'stopped');
  assert.equal(end.summary, 'با دو بار Esc متوقف شد.');
  assert.ok(last.length < text.length, `typed ${last.length} of ${text.length} characters`);
  // A piece of 16 characters is a few milliseconds; the rest is this busy machine's delivery.
  assert.ok(last.time - pressed < 1000, `the text still grew ${last.time - pressed} ms after the second Esc`);
});
