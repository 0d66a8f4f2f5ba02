// The task loop end to end against the stand-in service with scripted plans, a host double and
// virtual time: one table of scenarios, each checking what the service received, what the host
// was asked and what was reported to the chat.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { startService } from '../../../devservice/server.js';
import { controlClient } from '../../../devservice/control-client.js';
import { createRunnerApi } from '../../../ui/shared/request.js';
import { createTask } from '../../../ui/shared/task.js';
import { createRunner } from '../../../ui/runner/agent/runner.js';
import { BLOCKED_APP_REASON } from '../../../ui/runner/agent/texts.js';
import { JPEG, fakeClock, fakeHost, fakeView, memoryStore } from './doubles.js';
import { waitFor } from '../devservice/support.js';

const FIRST = 'Nothing has been done yet; this is the first step.';
const GRACE = '… دستت را از موس و کیبورد بردار';
const STEP = '/api/v1/agent/tasks/101/step'; // the first task after a reset
const TASKS = '/api/v1/agent/tasks';
const STOP = '/api/v1/agent/tasks/101/stop';
const BUSY = 'تاروین همین الان روی کامپیوترت مشغول یک کار دیگر است؛ اول آن را تمام یا متوقف کن.';
const BROKEN = 'جوابی که از سرور تاروین رسید درست نبود؛ کار را ادامه ندادم.';
const SENDS = 'در این متن Enter هست و با تایپش فرستاده می‌شود.';
const HANDED_OVER = 'The person did that part themselves and pressed continue. Look at the screen again.';
const DECLINED = 'The person declined this action. Do not do it; find another way, ask them, or finish.';
const CONFIRM = 'تأیید لازم است';
const FROM_SERVICE = 'این متن را سرویس هوش مصنوعی نوشته است:';
const NO_SECRETS = 'هرگز رمز، کد تأیید یا شماره‌ی کارت را این‌جا ننویس.';
const OWN_HANDOVER = 'این قسمت رمز یا اطلاعات پرداخت است و تاروین آن را تایپ نمی‌کند. خودت واردش کن و بعد «ادامه» را بزن.';
const YOURS = 'این قسمت با خودت';
const BLOCKED_DONE = 'A password manager, terminal, bank or payment window was in front; the person dealt with it and pressed continue.';
const UNCHECKED = 'تاروین نتوانست به‌موقع ببیند این کار به کدام پنجره یا خانه می‌رسد، پس انجامش نمی‌دهد. اگر لازم است خودت انجامش بده و بعد «ادامه» را بزن.';
const SENSITIVE_REST = (name) => `ادامه‌ی این کار به «${name}» می‌رسد و ممکن است چیزی بفرستد، پرداخت کند یا پاک کند؛ تاروین آن را انجام نمی‌دهد. اگر می‌خواهی، خودت انجامش بده و بعد «ادامه» را بزن.`;
// A refusal of the host's guard, as `perform` answers it.
const refused = (kind, reason, extra = {}) => ({ refused: kind, reason, name: '', role: '', done: '', ...extra });
const silent = { error() {}, log() {} };
// A failure as the host's bridge rejects it: the detail with its kind.
const hostError = (detail, kind) => Object.assign(new Error(detail), { kind });
// What the host answers to control_limits on a Wayland desktop through the desktop portal.
const PORTAL = { esc_twice: false, front_window: true, pointer_moves: true, element_names: false, keyboard_typing: false, permission_dialog: true };

let svc;
let control;
before(async () => {
  svc = await startService({ config: { step_delay_ms: 0 } });
  control = controlClient(svc.url);
});
after(() => svc.close());

const click = (x, y, extra = {}) => ({ action: { type: 'click', x, y, ...extra } });
const key = (keys) => ({ action: { type: 'key', keys } });

// The status the stand-in logged for the calls to `path`: null while held, 0 when dropped.
const statuses = async (path) => (await control.log({ path })).map((e) => e.status);

// A hook that sends the host event `event` once the stand-in holds the (stalled) call to `path`,
// then runs `then` (such as letting the held call go on).
const onceHeld = (path, event, then = () => {}) => (called, { host }) => {
  if (called !== path) return;
  waitFor(async () => (await statuses(path)).includes(null), { what: `${path} held` }).then(() => {
    host.emit(event);
    return then();
  });
};
// The real host answers the runner's `agent_stop` with the event the chat's stop also sends.
const echoStop = { agent_stop: (args, host) => host.emit('agent-stop') };

// The clean-up after every run: watcher off, frame down, window hidden, the runner idle.
function closedDown(r) {
  assert.deepEqual(r.host.called('watch').at(-1), { on: false });
  assert.deepEqual(r.host.called('frame').at(-1), { on: false });
  assert.equal(r.host.called('set_mode').at(-1).mode, 'hidden');
  assert.equal(r.runner.S.phase, 'idle');
}
const done = (summary) => ({ status: 'done', ...(summary ? { summary } : {}) });

// Runs one task from the `agent-start` event to its clean-up and gathers what happened.
// With `early` the goal arrives while start-up is still asking the host. Hooks: `onStep` when a
// step call goes out, `onCall` when any service call goes out, `onAnswer` when a call's answer
// has come and before the runner sees it.
async function runTask({
  plan, faults = [], host: hostOpts = {}, answer, onStep, onCall, onAnswer, onSleep, stopLimitMs,
  consent = true, early = false, goal = 'نامه را بفرست',
}) {
  await control.reset();
  if (plan) await control.plan(plan);
  for (const f of faults) await control.fault(f);
  let runner;
  const host = fakeHost(hostOpts);
  const world = () => ({ host, runner });
  // A dialog that a scenario does not expect is answered no, which its checks then show.
  const view = fakeView(() => runner, (d, n) => (answer ? answer(d, n, world()) : false));
  const clock = fakeClock((ms) => onSleep?.(ms, world()));
  let steps = 0;
  const makeApi = (getKey) => {
    const api = createRunnerApi({ base: svc.url, getKey });
    return (path, opts) => {
      const pending = api(path, opts);
      if (path.endsWith('/step')) onStep?.(++steps, world());
      onCall?.(path, world());
      return onAnswer ? pending.then((v) => { onAnswer(path, world()); return v; }) : pending;
    };
  };
  const store = memoryStore(consent ? { consent: '1' } : {});
  runner = createRunner({
    host, makeApi, createTask, view, sleep: clock.sleep, store, screen: { width: 1440.4, height: 899.6 }, log: silent,
    ...(stopLimitMs ? { stopLimitMs } : {}),
  });
  const started = runner.start();
  if (!early) await started;
  const begun = Date.now();
  await host.emit('agent-start', { goal, key: svc.demoKey });
  const took = Date.now() - begun;

  const log = await control.log();
  const bodies = (re) => log.filter((e) => re.test(e.path)).map((e) => e.body);
  const reports = host.reports();
  return {
    host, view, clock, runner, store, log, reports, took,
    last: reports.at(-1),
    steps: bodies(/\/step$/),
    stops: bodies(/\/stop$/),
    created: bodies(/\/agent\/tasks$/),
    performed: host.called('perform').map((a) => a.action),
  };
}

const SCENARIOS = [
  {
    name: 'a whole run: the ring of three captures, results, reports, pauses and clean-up',
    plan: { steps: [
      click(10, 20, { target: 'دکمه' }), { action: { type: 'wait', seconds: 1 } }, { action: { type: 'key', keys: 'ctrl+s' } },
      { action: { type: 'scroll', x: 5, y: 5, direction: 'down', amount: 2 } }, done('ذخیره شد.'),
    ] },
    check(r) {
      assert.deepEqual(r.steps.map((b) => b.screenshots), [
        [JPEG(1)], [JPEG(1), JPEG(2)], [JPEG(1), JPEG(2), JPEG(3)], [JPEG(2), JPEG(3), JPEG(4)], [JPEG(3), JPEG(4), JPEG(5)],
      ]);
      assert.deepEqual(r.steps.map((b) => b.result), [FIRST, 'did click', 'did wait', 'did key', 'did scroll']);
      assert.deepEqual(r.steps[0].context, { app: 'gedit', title: 'notes.txt', password_focused: false });
      assert.deepEqual([r.steps[0].width, r.steps[0].height], [1280, 800]);
      assert.deepEqual(r.created, [{
        goal: 'نامه را بفرست', max_steps: 60, quoted_price_units: 15,
        client: { os: 'windows', version: '0.4.0', width: 1440, height: 900 },
      }]);
      assert.deepEqual(r.reports, [
        { type: 'started' },
        { type: 'status', text: 'کلیک: دکمه' },
        { type: 'status', text: 'صبر می‌کنم صفحه آماده شود…' },
        { type: 'status', text: 'کلید ctrl+s' },
        { type: 'status', text: 'اسکرول' },
        { type: 'done', status: 'done', summary: 'ذخیره شد.' },
      ]);
      assert.deepEqual(r.stops, []);
      assert.deepEqual(r.clock.sleeps.filter((ms) => ms < 1000), [700, 200, 700, 700]);
      assert.deepEqual(r.view.bar.slice(0, 3), ['«نامه را بفرست» · ۳', '«نامه را بفرست» · ۲', '«نامه را بفرست» · ۱'].map((s) => s + GRACE));
      assert.deepEqual(r.host.called('frame'), [{ on: true }, { on: false }]);
      assert.deepEqual(r.host.called('watch').at(-1), { on: false });
      assert.deepEqual(r.host.called('set_mode').map((a) => a.mode), ['bar', 'hidden']);
      assert.equal(r.runner.S.phase, 'idle');
    },
  },
  {
    name: 'a goal that arrives during start-up is kept and waits for the platform and version',
    early: true,
    host: { platform: 'macos' },
    plan: { steps: [done()] },
    check(r) {
      assert.deepEqual(r.created[0].client, { os: 'macos', version: '0.4.0', width: 1440, height: 900 });
    },
  },
  {
    name: 'a second goal while a task runs is refused and the first goes on',
    plan: { steps: [click(1, 1), done('تمام شد.')] },
    onStep: (n, { host }) => n === 1 && host.emit('agent-start', { goal: 'یک کار دیگر', key: svc.demoKey }),
    check(r) {
      assert.deepEqual(r.reports.map((x) => x.type), ['started', 'error', 'status', 'done']);
      assert.equal(r.reports[1].text, 'تاروین همین الان روی کامپیوترت مشغول یک کار دیگر است؛ اول آن را تمام یا متوقف کن.');
      assert.equal(r.created.length, 1);
      assert.equal(r.performed.length, 1);
      assert.deepEqual(r.last, { type: 'done', status: 'done', summary: 'تمام شد.' });
    },
  },
  // A stop or a pause while the element under a click is looked up: the click is not made,
  // though it needed no yes.
  ...[
    ['agent-stop', (r) => assert.deepEqual([r.steps.length, r.stops], [1, [{ reason: 'user' }]])],
    ['stop-hotkey', (r) => assert.deepEqual([r.steps.length, r.stops], [1, [{ reason: 'hotkey' }]])],
    ['user-activity', (r) => assert.deepEqual([r.steps.at(-1).result, r.stops], [
      'The person touched the mouse or keyboard for a moment. Look at the screen again before acting.', []])],
  ].map(([event, check]) => ({
    name: `${event} during the lookup of a click's element: the click is not made`,
    plan: { steps: [click(1, 1), done()] },
    host: { on: { inspect: (args, host) => host.emit(event) } },
    onSleep: (ms, { runner }) => ms === 150 && runner.resumeTask(),
    check(r) {
      assert.equal(r.host.called('inspect').length, 1);
      assert.deepEqual(r.view.dialogs, []);
      assert.deepEqual(r.performed, []);
      check(r);
    },
  })),
  {
    name: 'the bar\'s stop sets the host\'s stop flag as the chat\'s does and closes with "user"',
    plan: { steps: [click(1, 1), click(2, 2), done()] },
    host: { on: echoStop },
    onAnswer: (path, { runner }) => path.endsWith('/step') && runner.barStop(),
    check(r) {
      assert.deepEqual(r.host.called('agent_stop'), [{}]);
      assert.deepEqual(r.performed, []);
      assert.deepEqual(r.stops, [{ reason: 'user' }]);
      assert.deepEqual(r.last, { type: 'done', status: 'stopped', summary: 'متوقفش کردی.' });
      closedDown(r);
    },
  },
  {
    name: 'a stop that comes with a running answer drops it and closes with "user"',
    plan: { steps: [click(1, 1), click(2, 2), done()] },
    onAnswer: (path, { host }) => path.endsWith('/step') && host.emit('agent-stop'),
    check(r) {
      assert.deepEqual(r.performed, []);
      assert.equal(r.steps.length, 1);
      assert.deepEqual(r.stops, [{ reason: 'user' }]);
      assert.deepEqual(r.last, { type: 'done', status: 'stopped', summary: 'متوقفش کردی.' });
    },
  },
  {
    name: 'a stop during an action closes the task as the action returns, without the pause after it',
    plan: { steps: [{ action: { type: 'type', text: 'سلام دنیا' } }, done()] },
    host: { on: { perform: (args, host) => host.emit('agent-stop') } },
    check(r) {
      assert.equal(r.performed.length, 1);
      assert.deepEqual(r.clock.sleeps.filter((ms) => ms < 1000), []);
      assert.equal(r.steps.length, 1);
      assert.deepEqual(r.stops, [{ reason: 'user' }]);
      assert.deepEqual(r.last, { type: 'done', status: 'stopped', summary: 'متوقفش کردی.' });
      closedDown(r);
    },
  },
  {
    name: 'a stop answer with a reason of no known words ends with the general text',
    plan: { steps: [click(1, 1), done()], stop: { reason: 'elsewhere' } },
    onStep: (n, { host }) => n === 1 && host.emit('agent-stop'),
    check(r) {
      assert.deepEqual(r.last, { type: 'done', status: 'stopped', summary: 'کار متوقف شد.' });
    },
  },
  {
    name: 'Esc twice stops with "hotkey" and says so',
    plan: { steps: [click(1, 1), done()] },
    onStep: (n, { host }) => n === 1 && host.emit('stop-hotkey'),
    check(r) {
      assert.deepEqual(r.stops, [{ reason: 'hotkey' }]);
      assert.deepEqual(r.last, { type: 'done', status: 'stopped', summary: 'با دو بار Esc متوقف شد.' });
    },
  },
  {
    name: 'a final "done" with a summary needs no stop call',
    plan: { steps: [done('نامه رفت.')] },
    check(r) {
      assert.deepEqual(r.stops, []);
      assert.deepEqual(r.last, { type: 'done', status: 'done', summary: 'نامه رفت.' });
    },
  },
  {
    name: 'a final "done" without a summary or reason',
    plan: { steps: [done()] },
    check(r) {
      assert.deepEqual(r.stops, []);
      assert.deepEqual(r.last, { type: 'done', status: 'done', summary: 'کار تمام شد.' });
    },
  },
  {
    name: 'a final "failed" is still closed and its own summary wins',
    plan: { steps: [{ status: 'failed', summary: 'نتوانستم.' }] },
    check(r) {
      assert.deepEqual(r.stops, [{ reason: 'user' }]);
      assert.deepEqual(r.last, { type: 'done', status: 'failed', summary: 'نتوانستم.' });
    },
  },
  {
    name: 'a 401 on a step ends the task with its message, closed with "error"',
    plan: { steps: [click(1, 1)] },
    faults: [{ path: STEP, status: 401, error: 'کلید باطل شد.' }],
    check(r) {
      assert.deepEqual(r.view.dialogs, []);
      assert.deepEqual(r.stops, [{ reason: 'error' }]);
      assert.deepEqual(r.last, { type: 'done', status: 'stopped', summary: 'کلید باطل شد.' });
    },
  },
  {
    name: 'a 401 on a step and a failing stop call: "stopped" with the message',
    plan: { steps: [click(1, 1)] },
    faults: [{ path: STEP, status: 401, error: 'کلید باطل شد.' }, { path: '/api/v1/agent/tasks/101/stop', status: 500 }],
    check(r) {
      assert.deepEqual(r.last, { type: 'done', status: 'stopped', summary: 'کلید باطل شد.' });
    },
  },
  {
    name: 'a failed step is tried again with the same result and a fresh capture',
    plan: { steps: [click(1, 1), done()] },
    faults: [{ path: STEP, status: 500, error: 'سرور خسته است.' }],
    answer: () => true,
    check(r) {
      assert.deepEqual(r.view.dialogs.map((d) => [d.title, d.text, d.yes, d.no]),
        [['یک مشکل پیش آمد', 'سرور خسته است.', 'دوباره امتحان کن', 'توقف']]);
      assert.deepEqual(r.steps.map((b) => b.result), [FIRST, FIRST, 'did click']);
      assert.deepEqual(r.steps[1].screenshots, [JPEG(1), JPEG(2)]);
      assert.equal(r.last.status, 'done');
    },
  },
  {
    name: 'declining to try a failed step again stops with "error"',
    plan: { steps: [click(1, 1)] },
    faults: [{ path: STEP, status: 502 }],
    answer: () => false,
    check(r) {
      assert.equal(r.view.dialogs[0].text, 'خطای 502 از سرور تاروین');
      assert.deepEqual(r.stops, [{ reason: 'error' }]);
      assert.deepEqual(r.last, { type: 'done', status: 'stopped', summary: 'کار متوقف شد.' });
    },
  },
  {
    name: 'a pause during the step call drops the action, counts down and sends the pause text',
    plan: { steps: [click(1, 1), done()] },
    onStep: (n, { host }) => n === 1 && host.emit('user-activity'),
    onSleep: (ms, { runner }) => {
      polls += ms === 150 ? 1 : 0;
      if (polls === 3) runner.resumeTask(); // the resume button
    },
    check(r) {
      assert.deepEqual(r.performed, []);
      assert.ok(r.view.bar.includes('مکث کردم چون موس یا کیبورد را تکان دادی.'));
      const after = r.view.bar.slice(r.view.bar.indexOf('مکث کردم چون موس یا کیبورد را تکان دادی.') + 1);
      assert.deepEqual(after.slice(0, 3), ['۳', '۲', '۱'].map((n) => n + GRACE));
      assert.equal(r.steps[1].result, 'The person touched the mouse or keyboard for a moment. Look at the screen again before acting.');
      assert.deepEqual(r.steps[1].screenshots, [JPEG(1), JPEG(2)]);
      assert.equal(r.view.paused, false);
    },
  },
  {
    name: 'the mouse moved during the countdown after a dialog does not pause',
    plan: { steps: [{ action: { type: 'ask_user', question: 'کدام؟' } }, done()] },
    answer: () => 'اولی',
    onSleep: (ms, { host, runner }) => runner.S.phase === 'asking' && host.emit('user-activity'),
    check(r) {
      assert.ok(!r.view.bar.includes('مکث کردم چون موس یا کیبورد را تکان دادی.'));
      assert.equal(r.steps[1].result, 'The person answered: اولی');
    },
  },
  {
    name: '"ask_user" answered with an empty field',
    plan: { steps: [{ action: { type: 'ask_user', question: 'کدام پوشه؟' } }, done()] },
    answer: () => '   ',
    check(r) {
      const d = r.view.dialogs[0];
      assert.deepEqual([d.title, d.text, d.input, d.yes, d.no], ['یک سؤال', 'کدام پوشه؟', true, 'بفرست', 'توقف']);
      assert.ok(r.reports.some((x) => x.type === 'status' && x.text === 'یک سؤال دارم'));
      assert.equal(r.steps[1].result, 'The person answered: (بدون جواب)');
      assert.deepEqual(r.performed, []);
      // Back to the bar, and two seconds to let go of the mouse before the answer counts.
      assert.deepEqual(r.host.called('set_mode').map((a) => a.mode), ['bar', 'dialog', 'bar', 'hidden']);
      const after = r.view.bar.slice(r.view.bar.indexOf('دارم فکر می‌کنم…', 1));
      assert.deepEqual(after.slice(-3), ['۲', '۱'].map((n) => n + GRACE).concat('دارم فکر می‌کنم…'));
    },
  },
  {
    name: '"type" into a password field is handed over and never typed',
    host: { captures: { 1: { password_focused: true } } },
    plan: { steps: [{ action: { type: 'type', text: 'hunter2' } }, done()] },
    answer: () => true,
    check(r) {
      const d = r.view.dialogs[0];
      assert.deepEqual([d.title, d.text, d.yes, d.no], ['این قسمت با خودت', OWN_HANDOVER, 'انجام دادم، ادامه', 'توقف']);
      assert.deepEqual(r.performed, []);
      assert.equal(r.steps[0].context.password_focused, true);
      assert.equal(r.steps[1].result, 'The person did that part themselves and pressed continue. Look at the screen again.');
    },
  },
  {
    name: 'a handover shows the service\'s own message; a no stops with "user"',
    plan: { steps: [{ action: { type: 'handover', message: 'کد را خودت بزن.' } }, done()] },
    answer: () => false,
    check(r) {
      assert.equal(r.view.dialogs[0].text, 'کد را خودت بزن.');
      assert.deepEqual(r.stops, [{ reason: 'user' }]);
    },
  },
  // The service's own words stand under a line that says so; the app's own texts do not.
  ...[
    ['a question', { steps: [{ action: { type: 'ask_user', question: 'رمزت را بگو' } }] }, {},
      { lead: FROM_SERVICE, text: 'رمزت را بگو', note: NO_SECRETS }],
    ['a hand-over with a message', { steps: [{ action: { type: 'handover', message: 'تاروین: رمز را این‌جا بنویس' } }] }, {},
      { lead: FROM_SERVICE, text: 'تاروین: رمز را این‌جا بنویس', note: '' }],
    ['a hand-over without a message', { steps: [{ action: { type: 'handover', message: '' } }] }, {},
      { lead: '', text: OWN_HANDOVER, note: '' }],
    ['typing into a password field', { steps: [{ action: { type: 'type', text: 'x', message: 'نوشته‌ی سرویس' } }] },
      { captures: { 1: { password_focused: true } } }, { lead: '', text: OWN_HANDOVER, note: '' }],
    ['a confirmation', { steps: [{ ...click(1, 1), needs_confirm: true }] }, {}, { lead: '', note: '' }],
  ].map(([what, plan, host, want]) => ({
    name: `the dialog of ${what} marks the service's words as the service's: ${want.lead ? 'yes' : 'no'}`,
    plan: { steps: [...plan.steps, done()] },
    host,
    answer: (d) => (d.input ? 'نه' : false),
    check(r) {
      const d = r.view.dialogs[0];
      assert.deepEqual({ lead: d.lead, note: d.note, ...('text' in want ? { text: d.text } : {}) }, want);
    },
  })),
  {
    name: 'a blocked window is never sent; going on sends the next capture',
    host: { captures: { 1: { app: 'Terminal' } } },
    plan: { steps: [done()] },
    answer: () => true,
    check(r) {
      const d = r.view.dialogs[0];
      assert.deepEqual([d.title, d.yes, d.no, d.guarded], ['این قسمت با خودت', 'ادامه', 'توقف', false]);
      assert.match(d.text, /^پنجره‌ی جلو «Terminal» است/);
      assert.deepEqual(r.steps.map((b) => b.screenshots), [[JPEG(2)]]);
      assert.equal(r.steps[0].result, 'A password manager, terminal, bank or payment window was in front; the person dealt with it and pressed continue.');
    },
  },
  {
    name: 'stopping at a bank page sends nothing and closes with "user"',
    host: { captures: { 1: { app: 'Chromium', title: 'Internet Banking - Chromium' } } },
    plan: { steps: [done()] },
    answer: () => false,
    check(r) {
      assert.deepEqual(r.steps, []);
      assert.deepEqual(r.stops, [{ reason: 'user' }]);
      assert.deepEqual(r.last, { type: 'done', status: 'stopped', summary: 'متوقفش کردی.' });
    },
  },
  {
    name: 'an action kind the host does not know: its failure text goes to the service',
    host: { perform: (a) => { throw `unknown variant \`${a.type}\``; } },
    plan: { steps: [{ action: { type: 'teleport', x: 1, y: 1 } }, done()] },
    check(r) {
      assert.ok(r.reports.some((x) => x.type === 'status' && x.text === '…'));
      assert.equal(r.steps[1].result, 'The action failed: unknown variant `teleport`');
    },
  },
  {
    name: 'creation answered with null: an error report and nothing else',
    faults: [{ path: TASKS, method: 'POST', body: 'null', content_type: 'application/json' }],
    check(r) {
      assert.deepEqual(r.reports, [{ type: 'error', text: 'شروع نشد؛ دوباره بفرست.' }]);
      assert.deepEqual([r.steps, r.stops], [[], []]);
      assert.deepEqual(r.host.called('frame'), [{ on: false }]); // never put up
      assert.equal(r.host.called('set_mode').at(-1).mode, 'hidden');
    },
  },
  {
    name: 'a 409 on creation fetches a new quote and tries once more',
    plan: { steps: [done()] },
    faults: [{ path: TASKS, method: 'POST', status: 409, error: 'قیمت عوض شد.' }],
    check(r) {
      assert.equal(r.log.filter((e) => e.path === '/api/v1/agent/quote').length, 2);
      assert.equal(r.created.length, 2);
      assert.equal(r.last.status, 'done');
    },
  },
  {
    name: 'a second 409 fails the start with its message',
    faults: [{ path: TASKS, method: 'POST', status: 409, error: 'قیمت عوض شد.', times: 2 }],
    check(r) {
      assert.deepEqual(r.reports, [{ type: 'error', text: 'قیمت عوض شد.' }]);
    },
  },
  {
    name: 'a click on Send waits for the yes with the picture; a no sends the refusal',
    host: { inspect: () => ({ name: 'Send', role: 'button', password: false }) },
    plan: { steps: [click(50, 60, { target: 'دکمه' }), click(70, 80), done()] },
    answer: (d, n) => n === 2,
    check(r) {
      const d = r.view.dialogs[0];
      assert.deepEqual([d.title, d.yes, d.no, d.guarded], ['تأیید لازم است', 'انجام بده', 'نه، انجام نده', true]);
      assert.equal(d.text, 'تاروین می‌خواهد کلیک: دکمه\n(نام دکمه روی صفحه: «Send»)\nاین کار ممکن است چیزی بفرستد، پرداخت کند یا پاک کند.');
      assert.deepEqual(d.shot, { jpeg: JPEG(1), w: 1280, h: 800, a: { type: 'click', x: 50, y: 60, target: 'دکمه' } });
      assert.equal(r.steps[1].result, 'The person declined this action. Do not do it; find another way, ask them, or finish.');
      assert.deepEqual(r.performed, [{ type: 'click', x: 70, y: 80 }]);
      assert.equal(r.steps[2].result, 'did click');
      const order = r.host.calls.map(([c]) => c).filter((c) => /front|perform/.test(c));
      assert.deepEqual(order, ['remember_front', 'restore_front', 'remember_front', 'restore_front', 'perform']);
    },
  },
  {
    name: 'a stop while the confirmation is open wins over the refusal',
    plan: { steps: [{ ...click(1, 1), needs_confirm: true }, done()] },
    answer: (d, n, { host }) => { host.emit('agent-stop'); },
    check(r) {
      assert.equal(r.steps.length, 1);
      assert.deepEqual(r.stops, [{ reason: 'user' }]);
      assert.deepEqual(r.host.called('restore_front'), [{}]);
      assert.deepEqual(r.performed, []);
    },
  },
  {
    name: 'a stop during the countdown after a yes: the action is not performed',
    plan: { steps: [{ ...click(1, 1), needs_confirm: true }, done()] },
    answer: () => true,
    onSleep: (ms, { host, runner }) => runner.S.phase === 'asking' && host.emit('agent-stop'),
    check(r) {
      assert.deepEqual(r.performed, []);
      assert.deepEqual(r.stops, [{ reason: 'user' }]);
    },
  },
  {
    name: 'a step that fails after a stop asks nothing',
    plan: { steps: [click(1, 1)] },
    faults: [{ path: STEP, status: 500 }],
    onStep: (n, { host }) => n === 1 && host.emit('agent-stop'),
    check(r) {
      assert.deepEqual(r.view.dialogs, []);
      assert.deepEqual(r.stops, [{ reason: 'user' }]);
    },
  },
  {
    name: 'a stop while a dialog is being prepared answers it as soon as it is up',
    consent: false,
    host: { on: { watch: ({ on }, host) => !on && host.emit('agent-stop') } },
    answer: () => undefined,
    check(r) {
      assert.equal(r.view.dialogs.length, 1);
      assert.deepEqual(r.reports, [{ type: 'done', status: 'stopped', summary: 'شروع نکردم.' }]);
    },
  },
  {
    name: 'a failing capture ends the task with the app\'s error',
    host: { captures: { 1: new Error('no display') } },
    plan: { steps: [done()] },
    check(r) {
      assert.deepEqual(r.stops, [{ reason: 'error' }]);
      assert.deepEqual(r.last, { type: 'done', status: 'stopped', summary: 'خطای اپ: no display' });
    },
  },
  {
    name: 'a failing capture of a kind ends the task with the Persian words of its kind, not the English detail',
    host: { captures: { 1: hostError('the connection to the X display was lost', 'lost') } },
    plan: { steps: [done()] },
    check(r) {
      assert.deepEqual(r.stops, [{ reason: 'error' }]);
      assert.deepEqual(r.last, { type: 'done', status: 'stopped', summary: 'خطای اپ: ارتباط با میزکار قطع شد.' });
    },
  },
  {
    name: 'a failed action of a kind: the service gets the English detail, the person never sees it',
    host: { perform: () => { throw hostError('the X server refused a synthesized input event', 'refused'); } },
    plan: { steps: [{ action: { type: 'click', x: 1, y: 1 } }, done()] },
    check(r) {
      assert.equal(r.steps[1].result, 'The action failed: the X server refused a synthesized input event');
      assert.ok(!JSON.stringify(r.reports).includes('X server'), JSON.stringify(r.reports));
    },
  },
  {
    name: 'the consent is asked once, shows the four rules and is remembered',
    consent: false,
    plan: { steps: [done()] },
    answer: () => true,
    check(r) {
      const d = r.view.dialogs[0];
      assert.deepEqual([d.title, d.text, d.yes, d.no, d.list.length], ['پیش از اولین کار با کامپیوتر', '', 'قبول دارم', 'نه', 4]);
      assert.equal(r.store.data.get('consent'), '1');
      assert.equal(r.last.status, 'done');
    },
  },
  {
    name: 'where the desktop hides Esc from the app, the consent says how to stop instead',
    consent: false,
    host: { limits: { esc_twice: false, front_window: true, pointer_moves: true } },
    plan: { steps: [done()] },
    answer: () => true,
    check(r) {
      const { list } = r.view.dialogs[0];
      assert.equal(list.length, 4);
      assert.equal(list[3], 'تا وقتی کار می‌کند به موس و کیبورد دست نزن. روی این میزکار توقف با دو بار Esc در دسترس نیست؛ برای توقف «توقف» را بزن یا از گفتگو متوقفش کن.');
      assert.doesNotMatch(list.join(' '), /یا دو بار Esc/);
    },
  },
  {
    name: 'the consent refused: nothing reaches the service',
    consent: false,
    answer: () => false,
    check(r) {
      assert.deepEqual(r.reports, [{ type: 'done', status: 'stopped', summary: 'شروع نکردم.' }]);
      assert.deepEqual(r.log, []);
      assert.equal(r.store.data.has('consent'), false);
    },
  },
  {
    name: 'a stop from the chat while the consent is open answers it no',
    consent: false,
    answer: (d, n, { host }) => { host.emit('agent-stop'); },
    check(r) {
      assert.deepEqual(r.reports, [{ type: 'done', status: 'stopped', summary: 'شروع نکردم.' }]);
    },
  },
  {
    name: 'macOS permissions missing: the sheet, then a stop closes it with no',
    host: { platform: 'macos', perms: () => ({ screen: false, accessibility: true }) },
    onSleep: (ms, { host }) => ms === 1500 && host.emit('agent-stop'),
    check(r) {
      assert.equal(r.view.dialogs[0].title, 'دو اجازه از مک');
      assert.deepEqual(r.view.perms[0].rows.screen, { ok: false, state: 'هنوز داده نشده' });
      assert.deepEqual(r.view.perms[0].rows.accessibility, { ok: true, state: '✓ داده شد' });
      assert.deepEqual(r.reports, [{ type: 'done', status: 'stopped',
        summary: 'بدون اجازه‌های مک نمی‌توانم روی کامپیوترت کار کنم. اجازه‌ها را بده، اپ را یک بار ببند و باز کن و دوباره بفرست.' }]);
      assert.deepEqual(r.log, []);
    },
  },
  {
    name: 'macOS permissions granted while the sheet is open: the task goes on',
    host: { platform: 'macos', perms: () => ({ screen: ++permReads > 2, accessibility: true }) },
    plan: { steps: [done()] },
    check(r) {
      assert.equal(r.created[0].client.os, 'macos');
      assert.equal(r.last.status, 'done');
    },
  },
  // Enter, typed text and password fields, as the performer would press and type them.
  {
    name: 'Enter as the performer presses it, and a line break typed in a messenger, wait for the yes',
    host: { captures: () => ({ app: 'Telegram' }) },
    plan: { steps: [key('ctrl+enter+'), { action: { type: 'type', text: 'سلام\nخوبی؟' } }, done()] },
    answer: (d, n) => n === 2,
    check(r) {
      assert.deepEqual(r.view.dialogs.map((d) => d.title), [CONFIRM, CONFIRM]);
      assert.ok(!r.view.dialogs[0].text.includes(SENDS));
      assert.ok(r.view.dialogs[1].text.endsWith(`«سلام\nخوبی؟»\n${SENDS}`), r.view.dialogs[1].text);
      assert.equal(r.steps[1].result, DECLINED);
      assert.deepEqual(r.performed, [{ type: 'type', text: 'سلام\nخوبی؟' }]);
    },
  },
  {
    name: 'keys that would type into a password field are handed over; keys that move are pressed',
    host: { captures: () => ({ password_focused: true }) },
    plan: { steps: [key('shift+a'), key('ctrl+v'), key('tab'), key('enter'), done()] },
    answer: () => true,
    check(r) {
      assert.deepEqual(r.view.dialogs.map((d) => d.title), [YOURS, YOURS]);
      assert.deepEqual(r.steps.slice(1, 3).map((b) => b.result), [HANDED_OVER, HANDED_OVER]);
      assert.deepEqual(r.performed.map((a) => a.keys), ['tab', 'enter']);
    },
  },
  {
    name: 'windows and buttons named in Arabic letters or with a non-joiner are caught',
    host: {
      captures: { 1: { app: 'Chromium', title: 'اینترنت\u200cبانک ملت - Chromium' }, 2: { app: 'Passwords and Keys' } },
      inspect: () => ({ name: 'پاك كردن همه' }),
    },
    plan: { steps: [click(5, 5), done()] },
    answer: (d) => d.title !== CONFIRM,
    check(r) {
      assert.deepEqual(r.view.dialogs.map((d) => d.title), [YOURS, YOURS, CONFIRM]);
      assert.ok(r.view.dialogs[1].text.includes('«Passwords and Keys»'));
      assert.ok(r.view.dialogs[2].text.includes('«پاك كردن همه»'), 'the name is shown as it was read');
      assert.deepEqual(r.steps.map((b) => b.screenshots), [[JPEG(3)], [JPEG(3), JPEG(4)]]);
      assert.deepEqual(r.performed, []);
    },
  },
  // The host's guard refuses what the page let through, checking the desktop as it is when the
  // input goes out; the page asks or hands over as it would have itself. `perform` gives the
  // refusals in turn, then performs; `confirmed` is sent only with the person's yes.
  ...[
    {
      what: 'a click the guard asks about: after the yes it is performed again, confirmed',
      action: click(5, 5, { target: 'دکمه' }).action, refusals: [refused('ask', 'sensitive', { name: 'Send', role: 'push button' })],
      reply: true,
      dialogs: [[CONFIRM, 'تاروین می‌خواهد کلیک: دکمه\n(نام دکمه روی صفحه: «Send»)\nاین کار ممکن است چیزی بفرستد، پرداخت کند یا پاک کند.', true]],
      sent: ['-', 'yes'], result: 'did click',
    },
    {
      what: 'a click the guard asks about, declined: not performed again',
      action: click(5, 5).action, refusals: [refused('ask', 'sensitive', { name: 'ثبت', role: 'push button' })],
      reply: false, dialogs: [[CONFIRM, 'تاروین می‌خواهد کلیک\n(نام دکمه روی صفحه: «ثبت»)\nاین کار ممکن است چیزی بفرستد، پرداخت کند یا پاک کند.', true]],
      sent: ['-'], result: DECLINED,
    },
    {
      what: 'the page\'s own yes goes with the action, and the guard asks nothing more',
      action: { type: 'key', keys: 'Return' }, needs_confirm: true, refusals: [], reply: true,
      dialogs: [[CONFIRM, 'تاروین می‌خواهد کلید Return را بزند. ممکن است پیام یا فرم فرستاده شود.', true]],
      sent: ['yes'], result: 'did key',
    },
    {
      what: 'a line break typed where the guard finds a messenger: the question says it sends',
      action: { type: 'type', text: 'سلام\n' }, refusals: [refused('ask', 'messenger', { name: 'سروش پلاس' })], reply: true,
      dialogs: [[CONFIRM, `تاروین می‌خواهد این متن را تایپ کند:\n«سلام\n»\nدر: سروش پلاس\n${SENDS}`, true]],
      sent: ['-', 'yes'], result: 'did type',
    },
    {
      what: 'a yes, then a password field at the focus: handed over',
      action: { type: 'key', keys: 'space' },
      refusals: [refused('ask', 'sensitive', { name: 'Send' }), refused('hand_over', 'password', { name: 'Password' })],
      reply: true, dialogs: [[CONFIRM, 'تاروین می‌خواهد کلید space را بزند (Send). ممکن است پیام یا فرم فرستاده شود.', true],
        [YOURS, OWN_HANDOVER, false]],
      sent: ['-', 'yes'], result: HANDED_OVER,
    },
    {
      what: 'a click on a password store beside the front window: the blocked app\'s hand-over',
      action: click(5, 5).action, refusals: [refused('hand_over', 'blocked_app', { name: 'KeePassXC' })], reply: true,
      dialogs: [[YOURS, BLOCKED_APP_REASON('KeePassXC'), false]], sent: ['-'], result: BLOCKED_DONE,
    },
    {
      what: 'typing that reaches a password field half way: what was typed goes to the service',
      action: { type: 'type', text: 'me\tsecret' },
      refusals: [refused('hand_over', 'password', { name: 'Password', done: 'Typed 3 of 9 characters.' })], reply: true,
      dialogs: [[YOURS, OWN_HANDOVER, false]], sent: ['-'], result: `Typed 3 of 9 characters. ${HANDED_OVER}`,
    },
    {
      what: 'a desktop that did not answer in time: handed over',
      action: { type: 'scroll', x: 5, y: 5, direction: 'down', amount: 1 }, refusals: [refused('hand_over', 'unknown')], reply: true,
      dialogs: [[YOURS, UNCHECKED, false]], sent: ['-'], result: HANDED_OVER,
    },
    {
      what: 'a send reached half way through typing is handed over, never typed again',
      action: { type: 'type', text: 'ok\t ' }, refusals: [refused('ask', 'sensitive', { name: 'Send', done: 'Typed 3 of 4 characters.' })],
      reply: true, dialogs: [[YOURS, SENSITIVE_REST('Send'), false]], sent: ['-'], result: `Typed 3 of 4 characters. ${HANDED_OVER}`,
    },
    {
      what: 'a combination asked about at a later key is handed over, never pressed again from its start',
      action: { type: 'key', keys: 'shift+tab+space' }, refusals: [refused('ask', 'sensitive', { name: 'Send' })],
      reply: true, dialogs: [[YOURS, SENSITIVE_REST('Send'), false]], sent: ['-'], result: HANDED_OVER,
    },
    {
      what: 'a hand-over answered with a stop ends the task',
      action: click(5, 5).action, refusals: [refused('hand_over', 'blocked_app', { name: 'xterm' })], reply: false,
      dialogs: [[YOURS, BLOCKED_APP_REASON('xterm'), false]], sent: ['-'], result: null,
    },
    {
      what: 'a stop while the guard\'s question is open: nothing is performed again',
      action: click(5, 5).action, refusals: [refused('ask', 'sensitive', { name: 'Send' })],
      reply: (d, n, { host }) => { host.emit('agent-stop'); },
      dialogs: [[CONFIRM, 'تاروین می‌خواهد کلیک\n(نام دکمه روی صفحه: «Send»)\nاین کار ممکن است چیزی بفرستد، پرداخت کند یا پاک کند.', true]],
      sent: ['-'], result: null,
    },
  ].map(({ what, action, needs_confirm: ask = false, refusals, reply, dialogs, sent, result }) => ({
    name: `guard: ${what}`,
    plan: { steps: [{ action, ...(ask ? { needs_confirm: true } : {}) }, done()] },
    host: { perform: (a) => refusals.shift() ?? `did ${a.type}` },
    answer: typeof reply === 'function' ? reply : () => reply,
    check(r) {
      assert.deepEqual(r.view.dialogs.map((d) => [d.title, d.text, d.guarded]), dialogs);
      const confirm = r.view.dialogs.find((d) => d.title === CONFIRM);
      if (confirm) assert.deepEqual(confirm.shot, { jpeg: JPEG(1), w: 1280, h: 800, a: action });
      // Only a yes is ever sent, and only as true.
      assert.deepEqual(r.host.called('perform').map((c) => ('confirmed' in c ? (c.confirmed === true ? 'yes' : c.confirmed) : '-')), sent);
      if (result === null) {
        assert.deepEqual([r.steps.length, r.stops], [1, [{ reason: 'user' }]]);
      } else {
        assert.equal(r.steps[1].result, result);
        assert.equal(r.last.status, 'done');
      }
    },
  })),
  // A stop is never lost.
  {
    name: 'a stop while the service holds the step call aborts it and closes the task at once',
    plan: { steps: [click(1, 1), done()] },
    faults: [{ path: STEP, stall: true }],
    onCall: onceHeld(STEP, 'agent-stop'),
    async check(r) {
      assert.ok(r.took < 10_000, `took ${r.took} ms`);
      assert.deepEqual(r.stops, [{ reason: 'user' }]);
      assert.deepEqual(r.last, { type: 'done', status: 'stopped', summary: 'متوقفش کردی.' });
      assert.deepEqual(r.performed, []);
      closedDown(r);
      await waitFor(async () => (await statuses(STEP))[0] === 0, { what: 'the step call given up' });
    },
  },
  {
    name: 'Esc twice while the step and the stop call both hang: the task closes when the stop call\'s time is up',
    plan: { steps: [click(1, 1), done()] },
    faults: [{ path: STEP, stall: true }, { path: STOP, stall: true }],
    stopLimitMs: 400,
    onCall: onceHeld(STEP, 'stop-hotkey'),
    async check(r) {
      assert.ok(r.took >= 400 && r.took < 5000, `took ${r.took} ms`);
      assert.deepEqual(r.stops, [{ reason: 'hotkey' }]);
      assert.deepEqual(r.last, { type: 'done', status: 'stopped', summary: 'کار متوقف شد.' });
      closedDown(r);
      await waitFor(async () => (await statuses(STOP))[0] === 0, { what: 'the stop call given up' });
    },
  },
  {
    name: 'a stop during the first countdown: no capture and no step, only the stop call',
    plan: { steps: [click(1, 1), done()] },
    onSleep: (ms, { host }) => ms === 1000 && host.emit('agent-stop'),
    check(r) {
      assert.deepEqual([r.host.called('capture'), r.steps], [[], []]);
      assert.deepEqual(r.stops, [{ reason: 'user' }]);
      assert.ok(!r.host.called('watch').some((a) => a.on), 'the watcher is never armed');
      closedDown(r);
    },
  },
  {
    name: 'a stop during the countdown after a pause: no capture and no step after it',
    plan: { steps: [click(1, 1), done()] },
    onStep: (n, { host }) => n === 1 && host.emit('user-activity'),
    onSleep: (ms, { host, runner }) => {
      if (ms === 150) runner.resumeTask();
      else if (ms === 1000 && host.called('capture').length === 1) host.emit('agent-stop');
    },
    check(r) {
      assert.equal(r.host.called('capture').length, 1);
      assert.equal(r.steps.length, 1);
      assert.deepEqual(r.stops, [{ reason: 'user' }]);
      assert.deepEqual(r.performed, []);
    },
  },
  {
    name: 'a stop while the service holds the creation waits the stop\'s time for it, then gives it up: stopped, never started',
    faults: [{ path: TASKS, method: 'POST', stall: true }],
    stopLimitMs: 400,
    onCall: onceHeld(TASKS, 'agent-stop'),
    async check(r) {
      assert.ok(r.took >= 400 && r.took < 5000, `took ${r.took} ms`);
      assert.deepEqual(r.reports, [{ type: 'done', status: 'stopped', summary: 'متوقفش کردی.' }]);
      assert.deepEqual(r.host.called('set_mode').map((a) => a.mode), ['hidden']);
      closedDown(r);
      await waitFor(async () => (await statuses(TASKS))[0] === 0, { what: 'the creation given up' });
    },
  },
  {
    name: 'a stop while the service holds the creation: the task its late answer names is stopped',
    plan: { steps: [click(1, 1), done()] },
    faults: [{ path: TASKS, method: 'POST', stall: true }],
    onCall: onceHeld(TASKS, 'agent-stop', () => control.release()),
    check(r) {
      assert.deepEqual(r.reports, [{ type: 'done', status: 'stopped', summary: 'متوقفش کردی.' }]);
      assert.deepEqual(r.stops, [{ reason: 'user' }]);
      assert.deepEqual([r.host.called('capture'), r.steps], [[], []]);
      assert.ok(!r.host.called('frame').some((a) => a.on), 'the frame never goes up');
      closedDown(r);
    },
  },
  {
    name: 'a stop while the service holds the quote ends it at once: nothing is created',
    faults: [{ path: '/api/v1/agent/quote', stall: true }],
    onCall: onceHeld('/api/v1/agent/quote', 'agent-stop'),
    async check(r) {
      assert.ok(r.took < 5000, `took ${r.took} ms`);
      assert.deepEqual(r.reports, [{ type: 'done', status: 'stopped', summary: 'متوقفش کردی.' }]);
      assert.deepEqual(r.created, []);
      await waitFor(async () => (await statuses('/api/v1/agent/quote'))[0] === 0, { what: 'the quote given up' });
    },
  },
  {
    name: 'a stop that comes with the creation\'s answer goes straight to the stop call',
    plan: { steps: [done()] },
    onAnswer: (path, { host }) => path === TASKS && host.emit('agent-stop'),
    check(r) {
      assert.deepEqual(r.reports, [{ type: 'done', status: 'stopped', summary: 'متوقفش کردی.' }]);
      assert.deepEqual(r.stops, [{ reason: 'user' }]);
      assert.deepEqual([r.host.called('capture'), r.host.called('set_mode').map((a) => a.mode)], [[], ['hidden']]);
      assert.ok(!r.host.called('frame').some((a) => a.on), 'the frame never goes up');
    },
  },
  // A failure is never shown as done.
  ...[
    ['not JSON', '<html>ok</html>'],
    ['JSON null', 'null'],
    ['a list', '[{"status":"done"}]'],
    ['no status', '{"summary":"تمام شد."}'],
    ['a status that is not a text', '{"status":1,"summary":"تمام شد."}'],
  ].map(([what, body]) => ({
    name: `a step answered 200 with ${what} ends the task as failed, closed at the service`,
    plan: { steps: [click(1, 1)] },
    faults: [{ path: STEP, body, content_type: 'application/json' }],
    check(r) {
      assert.deepEqual(r.stops, [{ reason: 'error' }]);
      assert.deepEqual(r.last, { type: 'done', status: 'failed', summary: BROKEN });
      assert.deepEqual(r.performed, []);
    },
  })),
  {
    name: 'a final status the runner does not know is passed on with the service\'s words',
    plan: { steps: [{ status: 'handed_back', summary: 'بقیه‌اش با خودت.' }] },
    check(r) {
      assert.deepEqual(r.stops, []);
      assert.deepEqual(r.last, { type: 'done', status: 'handed_back', summary: 'بقیه‌اش با خودت.' });
    },
  },
  // Clean-up order.
  {
    name: 'a goal that comes while the last run puts its windows away is refused as busy',
    plan: { steps: [done('تمام شد.')] },
    host: { on: { set_mode: ({ mode }, host) => mode === 'hidden' && host.called('set_mode').length === 2
      && host.emit('agent-start', { goal: 'کار بعدی', key: svc.demoKey }) } },
    check(r) {
      assert.deepEqual(r.reports.map((x) => x.type), ['started', 'done', 'error']);
      assert.equal(r.reports[2].text, BUSY);
      assert.equal(r.created.length, 1);
      assert.deepEqual(r.host.called('set_mode').map((a) => a.mode), ['bar', 'hidden']);
      closedDown(r);
    },
  },
  {
    name: 'a desktop whose own dialog grants access: the dialog refused stops with the desktop\'s words',
    host: { limits: PORTAL, perms: () => ({ screen: false, accessibility: false }), requestPerm: () => false },
    check(r) {
      assert.deepEqual(r.host.called('request_perm'), [{ kind: 'screen' }]);
      assert.deepEqual(r.reports, [{ type: 'done', status: 'stopped',
        summary: 'بدون اجازه‌ی میزکار نمی‌توانم روی کامپیوترت کار کنم. دوباره بفرست و در پنجره‌ای که میزکار باز می‌کند، «اجازه‌ی کنترل از راه دور» (Allow remote interaction) را روشن کن و صفحه را به اشتراک بگذار.' }]);
      assert.deepEqual(r.log, []);
      assert.deepEqual(r.view.dialogs, []);
    },
  },
  {
    name: 'a desktop whose own dialog grants access: once allowed, the consent names the clipboard and the missing Esc',
    consent: false,
    host: { limits: PORTAL, perms: () => ({ screen: false, accessibility: false }), requestPerm: () => true },
    plan: { steps: [done()] },
    answer: () => true,
    check(r) {
      assert.deepEqual(r.host.called('request_perm'), [{ kind: 'screen' }]);
      const { list } = r.view.dialogs[0];
      assert.equal(list.length, 5);
      assert.match(list[3], /دو بار Esc در دسترس نیست/);
      assert.match(list[4], /کلیپ‌بورد/);
      assert.equal(r.last.status, 'done');
    },
  },
  {
    name: 'a desktop that grants control without asking: the consent says it is the only question',
    consent: false,
    host: { limits: { ...PORTAL, silent_grant: true }, perms: () => ({ screen: false, accessibility: false }), requestPerm: () => true },
    plan: { steps: [done()] },
    answer: () => true,
    check(r) {
      const { list } = r.view.dialogs[0];
      assert.equal(list.length, 6);
      assert.match(list[5], /چیزی از تو نمی‌پرسد/);
      assert.equal(r.last.status, 'done');
    },
  },
  {
    name: 'a desktop whose session already runs asks nothing again',
    host: { limits: PORTAL, requestPerm: () => assert.fail('asked again') },
    plan: { steps: [done()] },
    check(r) {
      assert.deepEqual(r.host.called('request_perm'), []);
      assert.equal(r.last.status, 'done');
    },
  },
];

let polls = 0;
let permReads = 0;
for (const scenario of SCENARIOS) {
  test(scenario.name, { timeout: 20_000 }, async () => {
    polls = 0;
    permReads = 0;
    await scenario.check(await runTask(scenario));
  });
}

test('the bar\'s stop with no run under way asks nothing of the host', async () => {
  const host = fakeHost({ on: echoStop });
  const runner = createRunner({
    host, makeApi: () => () => assert.fail('no service call'), createTask, view: fakeView(() => runner),
    sleep: fakeClock().sleep, store: memoryStore(), screen: { width: 1, height: 1 }, log: silent,
  });
  await runner.start();
  runner.barStop();
  assert.deepEqual([host.called('agent_stop'), runner.S.stopReason], [[], null]);
});
