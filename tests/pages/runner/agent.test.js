// The real runner page in Chromium with a host double and the stand-in service: the bar, the
// countdown and the pause, and every dialog a task can show. Time on the page runs on a
// controlled clock, so the countdowns cost nothing; screenshots go to test-output/pages/runner/.
import { after, afterEach, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir } from 'node:fs/promises';
import { join } from 'node:path';
import sharp from 'sharp';
import { OUTPUT, newAppPage, openStack, until } from '../main/harness.js';
import { emitHostEvent, hostCalls, openWithHost } from '../../support/fake-host.js';
import { assertAccessible } from '../../support/axe.js';

const SHOTS = join(OUTPUT, 'runner');
const GOAL = 'یک ایمیل برای علی بفرست و بگو فردا می‌آیم';
const FROM_SERVICE = 'این متن را سرویس هوش مصنوعی نوشته است:';
// The stand-in places "50%" at (width - 1) / 2, which is where the circle must be.
const W = 640;
const H = 400;
const AT = [Math.round(0.5 * (W - 1)), Math.round(0.5 * (H - 1))];

let stack;
let page;
let control;
let jpeg;

// A small desktop-like capture: a grey page with a blue button in the middle.
async function desktopJpeg() {
  const svg = `<svg xmlns="http://www.w3.org/2000/svg" width="${W}" height="${H}">
    <rect width="100%" height="100%" fill="#e8eaed"/><rect x="0" y="0" width="${W}" height="36" fill="#3c4043"/>
    <rect x="40" y="70" width="560" height="220" rx="8" fill="#ffffff"/>
    <rect x="${AT[0] - 50}" y="${AT[1] - 16}" width="100" height="32" rx="16" fill="#1a73e8"/></svg>`;
  return (await sharp(Buffer.from(svg)).jpeg({ quality: 80 }).toBuffer()).toString('base64');
}

before(async () => {
  ({ stack, control } = await openStack({ page: false }));
  jpeg = await desktopJpeg();
  await mkdir(SHOTS, { recursive: true });
  page = await newAppPage(stack.browser, { width: 540, height: 660 });
  await page.clock.install();
});

after(() => stack?.close());

afterEach(() => {
  assert.deepEqual(page.errors.splice(0), [], 'no uncaught errors in the page');
});

// Waits on the page's clock: every look lets 400 ms of page time pass (a countdown shows each
// number for 1000 ms, so none is missed).
const waitFor = (check, what) => until(async () => {
  await page.clock.runFor(400);
  return check();
}, { what });

const mode = () => page.evaluate(() => document.body.dataset.mode);
const shown = (sel) => page.locator(sel).isVisible();
const inner = (sel) => page.locator(sel).innerText();
const calls = async (command) => (await hostCalls(page)).filter((c) => c.command === command).map((c) => c.args);
const reports = async () => (await calls('report')).map((a) => a.detail);
// Whether the elements are all shown, each below the one before it.
const order = (sels) => page.evaluate((ids) => {
  const boxes = ids.map((sel) => document.querySelector(sel).getBoundingClientRect());
  return boxes.every((b, i) => b.height > 0 && (i === 0 || b.top >= boxes[i - 1].bottom));
}, sels);
const dialogTitle = async (title) => (await mode()) === 'dialog' && (await inner('#dlg-title')) === title;

// The host sizes the window for each face; the test does the same before a screenshot: a dialog
// as tall as the page measured it, which then shows its whole content without scrolling. Each
// face shown is checked at level AA in both palettes too.
async function snap(name) {
  const last = (await calls('set_mode')).at(-1);
  const dialog = last?.mode === 'dialog';
  await page.setViewportSize(dialog ? { width: 540, height: last.height ?? 660 } : { width: 520, height: 60 });
  if (dialog && (await page.locator('#dlg-perms').isHidden())) {
    assert.ok(last.height > 100 && last.height < 660, `${name}: the dialog asks for ${last.height}`);
    assert.equal(await page.locator('#dialog').evaluate((d) => d.scrollHeight <= d.clientHeight), true,
      `${name}: the content fits the height asked for`);
  }
  await page.screenshot({ path: join(SHOTS, `${name}.png`) });
  await assertAccessible(page, `the runner's ${name}`);
}

async function openRunner(settings = {}, storage = {}) {
  await control.reset();
  await control.config({ step_delay_ms: 0 });
  await openWithHost(page, `${stack.ui.url}/agent.html`, {
    platform: 'linux',
    answers: {
      capture: { jpeg, width: W, height: H, app: 'Chromium', title: 'Mail - Chromium', password_focused: false },
      inspect: { name: 'Send', role: 'button', password: false },
      perform: 'Clicked at (319, 200).',
      perms: { screen: false, accessibility: false },
      request_perm: false,
    },
    ...settings,
  }, { storage });
  await waitFor(async () => (await calls('app_version')).length > 0, 'the runner to start');
}

test('a task shows the consent, the bar with its countdown and pause, and each dialog in turn', async () => {
  await openRunner();
  assert.equal(await mode(), 'bar');
  assert.equal(await inner('#bar-text'), 'تاروین آماده است');
  assert.equal(await shown('#bar-resume'), false);

  await control.plan({ steps: [
    { action: { type: 'ask_user', question: 'به کدام نشانی بفرستم؟ <b>ali@example.com</b> یا دیگری؟' } },
    { action: { type: 'click', x: '50%', y: '50%', target: 'دکمه‌ی ارسال' } },
    { action: { type: 'handover', message: 'رمز ایمیل را خودت وارد کن و بعد «انجام دادم» را بزن.' } },
    { action: { type: 'move', x: 10, y: 10 }, delay_ms: 400 },
    { status: 'done', summary: 'ایمیل رفت.' },
  ] });
  await emitHostEvent(page, 'agent-start', { goal: GOAL, key: stack.service.key });

  // Consent, outside a task: the four rules as a list.
  await waitFor(() => dialogTitle('پیش از اولین کار با کامپیوتر'), 'the consent');
  assert.equal(await page.locator('#dlg-list li').count(), 4);
  assert.equal(await shown('#dlg-text'), false);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'dlg-yes');
  await snap('consent');
  await page.click('#dlg-yes');
  assert.equal(await page.evaluate(() => localStorage.getItem('consent')), '1');

  // The bar with the goal and the hands-off countdown.
  await waitFor(async () => (await inner('#bar-text')).includes('۳…'), 'the countdown');
  assert.equal(await mode(), 'bar');
  assert.equal(GOAL.length, 41);
  assert.equal(await inner('#bar-text'), `«${GOAL.slice(0, 40)}…» · ۳… دستت را از موس و کیبورد بردار`);
  await snap('bar-countdown');

  // The question: a text field, focused, and the service's words shown as text under the line
  // that says whose they are, with the warning under the field.
  await waitFor(() => dialogTitle('یک سؤال'), 'the question');
  assert.equal(await inner('#dlg-text'), 'به کدام نشانی بفرستم؟ <b>ali@example.com</b> یا دیگری؟');
  assert.equal(await page.locator('#dlg-text b').count(), 0);
  assert.equal(await inner('#dlg-lead'), FROM_SERVICE);
  assert.equal(await inner('#dlg-note'), 'هرگز رمز، کد تأیید یا شماره‌ی کارت را این‌جا ننویس.');
  assert.equal(await order(['#dlg-title', '#dlg-lead', '#dlg-text', '#dlg-input', '#dlg-note', '#dlg-actions']), true);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'dlg-input');
  assert.deepEqual([await inner('#dlg-yes'), await inner('#dlg-no')], ['بفرست', 'توقف']);
  await page.fill('#dlg-input', 'همان ali@example.com');
  await snap('question');
  await page.click('#dlg-yes');

  // The confirmation: the capture around the click's point, enlarged twice, the point circled in
  // orange; the focus on «نه» and the yes held back for a second.
  await waitFor(() => dialogTitle('تأیید لازم است'), 'the confirmation');
  assert.equal(await shown('#dlg-canvas'), true);
  assert.equal(await shown('#dlg-input'), false);
  assert.deepEqual([await shown('#dlg-lead'), await shown('#dlg-note')], [false, false]);
  assert.match(await inner('#dlg-text'), /کلیک: دکمه‌ی ارسال\n\(نام دکمه روی صفحه: «Send»\)/);
  const zoom = await page.evaluate(() => {
    const cv = document.getElementById('dlg-canvas');
    const g = cv.getContext('2d');
    const px = (x, y) => Array.from(g.getImageData(x, y, 1, 1).data.slice(0, 3));
    // The point is the middle of the part shown; the 100-pixel button spans 200 canvas pixels.
    return {
      size: [cv.width, cv.height], ring: [px(270, 120), px(240, 90)], centre: px(240, 120),
      inButton: [px(150, 120), px(330, 120)], beside: [px(120, 120), px(360, 120)],
    };
  });
  assert.deepEqual(zoom.size, [480, 240]);
  const orange = ([r, g, b]) => r > 200 && g > 70 && g < 140 && b < 80;
  const blue = ([r, g, b]) => r < 60 && g > 90 && g < 150 && b > 190;
  assert.ok(zoom.ring.every(orange), `the ring is orange: ${JSON.stringify(zoom)}`);
  assert.ok(blue(zoom.centre), 'the circle is not filled');
  assert.ok(zoom.inButton.every(blue) && !zoom.beside.some(blue), `the button is enlarged twice: ${JSON.stringify(zoom)}`);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'dlg-no');
  assert.equal(await page.locator('#dlg-yes').isDisabled(), true);
  await snap('confirm');
  await page.clock.runFor(1000);
  assert.equal(await page.locator('#dlg-yes').isDisabled(), false);
  await page.click('#dlg-yes');
  await waitFor(async () => (await calls('perform')).length === 1, 'the confirmed click');
  assert.deepEqual((await calls('remember_front')).length, 1);
  assert.deepEqual((await calls('restore_front')).length, 1);

  // The handover; the step after it fails once at the service.
  await waitFor(() => dialogTitle('این قسمت با خودت'), 'the handover');
  assert.equal(await inner('#dlg-text'), 'رمز ایمیل را خودت وارد کن و بعد «انجام دادم» را بزن.');
  assert.equal(await inner('#dlg-lead'), FROM_SERVICE);
  assert.equal(await order(['#dlg-lead', '#dlg-text', '#dlg-actions']), true);
  assert.equal(await shown('#dlg-note'), false);
  assert.deepEqual([await inner('#dlg-yes'), await inner('#dlg-no')], ['انجام دادم، ادامه', 'توقف']);
  await snap('handover');
  await control.fault({ path: '/api/v1/agent/tasks/101/step', status: 503, error: 'سرویس لحظه‌ای در دسترس نیست.' });
  await page.click('#dlg-yes');

  await waitFor(() => dialogTitle('یک مشکل پیش آمد'), 'the failed step');
  assert.equal(await inner('#dlg-text'), 'سرویس لحظه‌ای در دسترس نیست.');
  assert.equal(await shown('#dlg-lead'), false);
  assert.equal(await shown('#dlg-canvas'), false);
  await snap('step-failed');
  await page.click('#dlg-yes');

  // While the service thinks, the person moves the mouse: the bar pauses, and the answer that
  // comes meanwhile is dropped.
  const answered = page.waitForEvent('requestfinished', (r) => r.url().endsWith('/step'));
  await waitFor(async () => (await inner('#bar-text')) === 'دارم فکر می‌کنم…', 'the step call');
  await emitHostEvent(page, 'user-activity', null);
  assert.equal(await inner('#bar-text'), 'مکث کردم چون موس یا کیبورد را تکان دادی.');
  assert.equal(await shown('#bar-resume'), true);
  assert.equal(await page.evaluate(() => document.body.classList.contains('paused')), true);
  await snap('bar-paused');
  await answered;
  await page.clock.runFor(1000);
  assert.equal(await inner('#bar-text'), 'مکث کردم چون موس یا کیبورد را تکان دادی.', 'still paused');
  await page.click('#bar-resume');
  await waitFor(async () => (await inner('#bar-text')).startsWith('۳…'), 'the countdown after the pause');
  assert.equal(await shown('#bar-resume'), false);

  await waitFor(async () => (await reports()).at(-1)?.type === 'done', 'the end of the task');
  assert.deepEqual((await reports()).at(-1), { type: 'done', status: 'done', summary: 'ایمیل رفت.' });
  assert.equal((await calls('set_mode')).at(-1).mode, 'hidden');
  assert.deepEqual((await calls('frame')).map((a) => a.on), [true, false]);
  assert.equal((await calls('perform')).length, 1, 'the move dropped by the pause was not performed');
});

test('the stop button on the bar sets the host\'s stop flag and closes the task with "user"', async () => {
  await openRunner({}, { consent: '1' });
  await control.plan({ steps: [{ action: { type: 'move', x: 1, y: 1 } }, { action: { type: 'move', x: 2, y: 2 } }] });
  await emitHostEvent(page, 'agent-start', { goal: GOAL, key: stack.service.key });
  await waitFor(async () => (await calls('perform')).length > 0, 'the first action');
  assert.deepEqual(await calls('agent_stop'), []);
  await page.click('#bar-stop');
  assert.equal(await inner('#bar-text'), 'دارم متوقف می‌کنم…');
  assert.deepEqual(await calls('agent_stop'), [null]);
  await waitFor(async () => (await reports()).at(-1)?.type === 'done', 'the end of the task');
  assert.deepEqual((await reports()).at(-1), { type: 'done', status: 'stopped', summary: 'متوقفش کردی.' });
  const stops = await control.log({ path: '/api/v1/agent/tasks/101/stop' });
  assert.deepEqual(stops.map((e) => e.body), [{ reason: 'user' }]);
});

test('a confirmation starts on «نه» and ignores every key and click on its yes for its first second', async () => {
  await openRunner({}, { consent: '1' });
  // Keys leave the focus on «نه».
  const press = (keys) => async () => {
    for (const k of keys) await page.keyboard.press(k);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'dlg-no', keys.join(' '));
  };
  const cases = [
    ['Enter', press(['Enter'])],
    ['space', press(['Space'])],
    ['Shift+Tab to the yes, then Enter', press(['Shift+Tab', 'Enter'])],
    ['a click on the yes', () => page.click('#dlg-yes', { force: true })],
    ['a space held down from before, let go after the second', async () => {
      await page.keyboard.down('Space');
      await page.clock.runFor(1100);
      await page.keyboard.up('Space');
    }],
  ];
  const sensitive = { action: { type: 'click', x: '50%', y: '50%', target: 'ارسال' }, needs_confirm: true };
  await control.plan({ steps: [...cases.map(() => sensitive), { status: 'done', summary: 'تمام.' }] });
  await emitHostEvent(page, 'agent-start', { goal: GOAL, key: stack.service.key });
  let shown = 0;
  for (const [what, act] of cases) {
    await waitFor(async () => (await dialogTitle('تأیید لازم است')) && (await calls('remember_front')).length > shown, `confirmation ${what}`);
    shown += 1;
    assert.equal(await page.evaluate(() => document.activeElement.id), 'dlg-no', what);
    assert.equal(await page.locator('#dlg-yes').isDisabled(), true, what);
    await act();
    assert.deepEqual([await mode(), await calls('perform')], ['dialog', []], `${what} answered nothing`);
    await page.click('#dlg-no');
  }
  await waitFor(async () => (await reports()).at(-1)?.type === 'done', 'the end of the task');
  const results = (await control.log({ path: '/api/v1/agent/tasks/101/step' })).map((e) => e.body.result);
  assert.deepEqual(results.slice(1), cases.map(() => 'The person declined this action. Do not do it; find another way, ask them, or finish.'));
});

test('the yes of a confirmation takes a click after a second on screen, and keys after a second of focus', async () => {
  await openRunner({}, { consent: '1' });
  await control.plan({ steps: [{ action: { type: 'key', keys: 'Return' }, needs_confirm: true }, { status: 'done' }] });
  await emitHostEvent(page, 'agent-start', { goal: GOAL, key: stack.service.key });
  await waitFor(() => dialogTitle('تأیید لازم است'), 'the confirmation');
  const disabled = () => page.locator('#dlg-yes').isDisabled();
  const active = () => page.evaluate(() => document.activeElement.id);
  const focus = (on) => page.evaluate((has) => {
    if (has) delete document.hasFocus;
    else document.hasFocus = () => false;
    window.dispatchEvent(new Event(has ? 'focus' : 'blur'));
  }, on);
  // A key action has no point: the whole capture is shown.
  assert.deepEqual(await page.evaluate(() => [document.getElementById('dlg-canvas').width, document.getElementById('dlg-canvas').height]), [W, H]);
  // The look that found the dialog let at most 400 ms pass since it came.
  assert.equal(await disabled(), true, 'not in its first second');
  await focus(false);
  await page.clock.runFor(1500);
  assert.equal(await disabled(), false, 'a click counts once it has been on screen a second, focus or not');
  // The focus back: keys wait for a second of it, and move nothing before.
  await focus(true);
  await page.clock.runFor(700);
  await page.keyboard.press('Shift+Tab');
  assert.equal(await active(), 'dlg-no', 'keys are ignored in the first second of focus');
  await page.clock.runFor(400);
  await page.keyboard.press('Shift+Tab');
  assert.equal(await active(), 'dlg-yes');
  await page.keyboard.press('Enter');
  await waitFor(async () => (await calls('perform')).length === 1, 'the confirmed key');
  assert.deepEqual((await calls('perform'))[0], { action: { type: 'key', keys: 'Return' }, confirmed: true });
});

test('a stop while the service holds the creation stops the task its late answer names', async () => {
  await openRunner({}, { consent: '1' });
  await control.plan({ steps: [{ action: { type: 'move', x: 1, y: 1 } }] });
  await control.fault({ path: '/api/v1/agent/tasks', method: 'POST', stall: true });
  await emitHostEvent(page, 'agent-start', { goal: GOAL, key: stack.service.key });
  const held = async () => (await control.log({ path: '/api/v1/agent/tasks' })).some((e) => e.status === null);
  await waitFor(held, 'the held creation');
  await emitHostEvent(page, 'agent-stop', null);
  await control.release();
  await waitFor(async () => (await reports()).at(-1)?.type === 'done', 'the end of the task');
  assert.deepEqual(await reports(), [{ type: 'done', status: 'stopped', summary: 'متوقفش کردی.' }]);
  const stops = await control.log({ path: '/api/v1/agent/tasks/101/stop' });
  assert.deepEqual(stops.map((e) => e.body), [{ reason: 'user' }]);
  assert.deepEqual((await control.tasks()).map((t) => [t.id, t.status]), [[101, 'stopped']]);
  assert.deepEqual([await calls('capture'), await calls('perform')], [[], []]);
});

test('the macOS permission sheet: rows, the restart hint after asking for screen recording, later', async () => {
  await openRunner({ platform: 'macos' }, { consent: '1' });
  await emitHostEvent(page, 'agent-start', { goal: GOAL, key: stack.service.key });
  await waitFor(() => dialogTitle('دو اجازه از مک'), 'the permission sheet');
  assert.equal(await shown('#dlg-perms'), true);
  assert.equal(await shown('#dlg-actions'), false);
  assert.deepEqual(await page.locator('.perm .state').allInnerTexts(), ['هنوز داده نشده', 'هنوز داده نشده']);
  assert.equal(await page.locator('#perm-restart.primary').count(), 0);

  await page.click('.perm[data-kind="screen"] button');
  assert.deepEqual(await calls('request_perm'), [{ kind: 'screen' }]);
  assert.equal(await page.locator('#perm-restart.primary').count(), 1);
  assert.match(await inner('#perm-hint'), /راه‌اندازی دوباره/);

  // Accessibility turned on in the settings: the next reading shows it.
  await page.evaluate(() => {
    const key = 'fake-host:settings';
    const s = JSON.parse(sessionStorage.getItem(key));
    s.answers.perms = { screen: false, accessibility: true };
    sessionStorage.setItem(key, JSON.stringify(s));
  });
  await waitFor(async () => (await page.locator('.perm.ok').count()) === 1, 'the next reading');
  assert.equal(await shown('.perm[data-kind="accessibility"] button'), false);
  await snap('permissions');

  await page.click('#perm-later');
  await waitFor(async () => (await reports()).length > 0, 'the refusal');
  assert.deepEqual(await reports(), [{ type: 'done', status: 'stopped',
    summary: 'بدون اجازه‌های مک نمی‌توانم روی کامپیوترت کار کنم. اجازه‌ها را بده، اپ را یک بار ببند و باز کن و دوباره بفرست.' }]);
  assert.equal(await shown('#dlg-perms'), false);
  assert.equal(await shown('#dlg-actions'), true);
});

test('in the dark appearance the faces take the dark colours; a consent refused starts nothing', async () => {
  const light = page;
  page = await newAppPage(stack.browser, { width: 540, height: 660, colorScheme: 'dark' });
  try {
    await page.clock.install();
    await openRunner();
    assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('bar')).backgroundColor), 'rgb(22, 24, 28)');
    await emitHostEvent(page, 'agent-start', { goal: GOAL, key: stack.service.key });
    await waitFor(() => dialogTitle('پیش از اولین کار با کامپیوتر'), 'the consent');
    const colours = await page.evaluate(() => {
      const css = (id, prop) => getComputedStyle(document.getElementById(id))[prop];
      return [css('dialog', 'backgroundColor'), css('dlg-title', 'color'), css('dialog', 'borderTopColor')];
    });
    assert.deepEqual(colours, ['rgb(22, 24, 28)', 'rgb(243, 244, 246)', 'rgb(242, 106, 27)']);
    await snap('consent-dark');
    await page.click('#dlg-no');
    await waitFor(async () => (await reports()).length > 0, 'the refusal');
    assert.deepEqual(await reports(), [{ type: 'done', status: 'stopped', summary: 'شروع نکردم.' }]);
    assert.equal(await page.evaluate(() => localStorage.getItem('consent')), null);
    assert.deepEqual(await control.log(), [], 'nothing reached the service');
    assert.deepEqual(page.errors, []);
  } finally {
    await page.context().close();
    page = light;
  }
});
