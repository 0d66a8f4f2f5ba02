// Computer tasks in the real main page: whether they are offered, the task card through the
// runner's reports, its steps and its stop button, against the stand-in service and a host double.
import { before, test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { OUTPUT, isVisible, text, until, usePageStack } from './harness.js';
import { emitHostEvent, hostCalls, openWithHost } from '../../support/fake-host.js';

const GOAL = 'ماشین‌حساب را باز کن و <b>۱۲۳</b> ضربدر ۴۵ را حساب کن';

const ctx = usePageStack();
let stack;
let page;
let control;
before(async () => ({ stack, page, control } = await ctx.ready));

async function openApp(settings = {}, options = {}) {
  await openWithHost(page, `${stack.ui.url}/index.html`, { key: stack.service.key, ...settings }, options);
  await until(async () => (await page.locator('#chat-model option').count()) > 0, { what: 'the app' });
  await until(async () => (await text(page, '#st-pc-state')) !== '', { what: 'the computer check' });
}

const calls = async (command) => (await hostCalls(page)).filter((c) => c.command === command).map((c) => c.args);
const report = (detail) => emitHostEvent(page, 'agent', detail);
const card = '#msgs .task';
const steps = () => page.locator(`${card} .task-steps li`).allInnerTexts();
const stored = () => page.evaluate(() => JSON.parse(localStorage.getItem('convs')));
const forgetCalls = () => page.evaluate(() => { window.__fakeHost.calls.length = 0; });

async function startByComposer(goal = GOAL) {
  await page.click('#mode [data-mode="pc"]');
  await page.fill('#input', goal);
  await page.press('#input', 'Enter');
  await until(async () => (await calls('agent_start')).length > 0, { what: 'agent_start' });
}

test('computer use is offered only when the quote answers', async () => {
  await openApp();
  assert.equal(await isVisible(page, '#mode'), true);
  assert.equal(await page.locator('#st-pc-state').textContent(),
    'برای حساب تو باز است. در چت، «کار با کامپیوتر» را بزن و بگو چه کاری انجام بدهم.');
  assert.equal(await page.locator('#hello-chips .chip[data-m="pc"]').count(), 2);

  await control.config({ agent_enabled: false });
  await openApp();
  assert.equal(await isVisible(page, '#mode'), false);
  assert.equal(await page.locator('#st-pc-state').textContent(),
    'کار با کامپیوتر هنوز در حال آزمایش است و برای حساب تو باز نشده.');
  assert.equal(await page.locator('#hello-chips .chip[data-m="pc"]').count(), 0);
  assert.equal(await page.evaluate(() => document.getElementById('composer').classList.contains('pc')), false);
});

test('a task card follows the reports: start, steps, the 80-step cap, stop, and the end', async () => {
  await openApp();
  await startByComposer();
  assert.deepEqual(await calls('agent_start'), [{ goal: GOAL, key: stack.service.key }]);
  assert.equal(await page.locator(card).count(), 1);
  assert.equal(await page.locator(`${card}.run .task-state .spin`).count(), 1);
  assert.equal(await text(page, `${card} .task-state`), 'در حال انجام');
  assert.equal(await text(page, `${card} .task-title .muted`), GOAL, 'the goal is shown as text');
  assert.deepEqual(await steps(), ['آماده می‌شوم…']);
  assert.equal(await page.evaluate(() => document.getElementById('send').classList.contains('busy')), true);
  const saved = (await stored())[0].messages;
  assert.deepEqual(saved.map((m) => m.kind ?? m.role), ['user', 'task']);
  assert.deepEqual(saved[1], { kind: 'task', tid: saved[1].tid, goal: GOAL, state: 'run', steps: ['آماده می‌شوم…'], summary: '' });

  await report({ type: 'started' });
  assert.deepEqual(await steps(), ['شروع شد']);
  await report({ type: 'status', text: 'کلیک: <i>دکمه</i>' });
  await report({ type: 'status', text: 'کلیک: <i>دکمه</i>' });
  assert.deepEqual(await steps(), ['شروع شد', 'کلیک: <i>دکمه</i>'], 'the same text twice adds one step');
  await report({ type: 'status', text: '' });
  await report({ type: 'status' });
  assert.equal((await steps()).length, 2, 'empty texts add nothing');
  await page.screenshot({ path: join(OUTPUT, 'task-running.png') });

  // With "started" and 79 texts the list is full; the 80th text pushes "started" out.
  for (let i = 1; i <= 78; i++) await report({ type: 'status', text: `گام ${i}` });
  let shown = await steps();
  assert.deepEqual([shown.length, shown[0]], [80, 'شروع شد']);
  await report({ type: 'status', text: 'گام ۷۹' });
  shown = await steps();
  assert.deepEqual([shown.length, shown[0], shown.at(-1)], [80, 'کلیک: <i>دکمه</i>', 'گام ۷۹']);
  await report({ type: 'status', text: 'گام ۸۰' });
  shown = await steps();
  assert.deepEqual([shown.length, shown[0], shown.at(-1)], [80, 'گام 1', 'گام ۸۰']);

  // Both stops ask the host; the card waits for the runner's last report.
  await page.click(`${card} [data-stop]`);
  await page.click('#send');
  assert.equal((await calls('agent_stop')).length, 2);
  assert.equal(await page.locator(`${card}.run`).count(), 1);

  const mes = (await control.log({ path: '/api/v1/me' })).length;
  await report({ type: 'done', status: 'stopped', summary: 'متوقفش کردی.\nخط دوم' });
  assert.equal(await page.locator(`${card}.stopped`).count(), 1);
  assert.equal(await text(page, `${card} .task-state`), 'متوقف شد');
  assert.equal(await text(page, `${card} .task-sum`), 'متوقفش کردی.\nخط دوم');
  assert.equal(await page.locator(`${card} [data-stop]`).count(), 0);
  assert.equal(await page.evaluate(() => document.getElementById('send').classList.contains('busy')), false);
  const entry = (await stored())[0].messages[1];
  assert.deepEqual([entry.state, entry.summary, entry.steps.length], ['stopped', 'متوقفش کردی.\nخط دوم', 80]);
  await until(async () => (await control.log({ path: '/api/v1/me' })).length > mes, { what: 'the account again' });
  await page.screenshot({ path: join(OUTPUT, 'task-stopped.png') });

  // A late report for no running task changes nothing.
  await report({ type: 'status', text: 'دیر رسید' });
  await report({ type: 'done', status: 'done', summary: 'دیر' });
  assert.equal(await text(page, `${card} .task-state`), 'متوقف شد');
});

test('how each last report ends the card', async () => {
  // «انجام شد» only for "done": a status the window does not know, or none, shows as stopped.
  const cases = [
    [{ type: 'done', status: 'done', summary: 'تمام.' }, 'done', 'انجام شد', 'تمام.'],
    [{ type: 'done', summary: 'تمام.' }, 'stopped', 'متوقف شد', 'تمام.'],
    [{ type: 'done', status: 'failed', summary: 'نشد.' }, 'failed', 'انجام نشد', 'نشد.'],
    [{ type: 'done', status: 'odd', text: 'از text' }, 'stopped', 'متوقف شد', 'از text'],
    [{ type: 'done', status: 1, summary: 'عدد' }, 'stopped', 'متوقف شد', 'عدد'],
    [{ type: 'error', text: 'تاروین همین الان مشغول است.' }, 'failed', 'انجام نشد', 'تاروین همین الان مشغول است.'],
    [{ type: 'done', status: 'done' }, 'done', 'انجام شد', null],
  ];
  await openApp();
  for (const [detail, state, label, summary] of cases) {
    await page.click('#new-chat');
    await startByComposer(`کار ${state} ${label}`);
    await report({ type: 'started' });
    await report(detail);
    const last = page.locator(card).last();
    assert.equal(await last.getAttribute('class'), `task ${state}`, JSON.stringify(detail));
    assert.equal(await last.locator('.task-state').innerText(), label);
    if (summary === null) assert.equal(await last.locator('.task-sum').count(), 0, 'no summary box');
    else assert.equal(await last.locator('.task-sum').innerText(), summary);
    await forgetCalls();
  }
  await page.screenshot({ path: join(OUTPUT, 'task-done.png') });
});

test('a refused agent_start ends the card failed with the host\'s words', async () => {
  await openApp({ fail: { agent_start: 'کار را کوتاه و روشن بنویس' } });
  await startByComposer('باز کن');
  await until(async () => (await page.locator(`${card}.failed`).count()) === 1, { what: 'the failed card' });
  assert.equal(await text(page, `${card} .task-sum`), 'کار را کوتاه و روشن بنویس');
  assert.equal(await page.evaluate(() => document.getElementById('send').classList.contains('busy')), false);
});

test('a host failure with only an English text shows the Persian words of its kind', async () => {
  const cases = [
    ['refused', 'the desktop portal refused the input', 'اجازه‌ی این کار داده نشد.'],
    ['unavailable', 'computer control is unavailable', 'این کار الان ممکن نیست.'],
    ['lost', 'the connection to the X display was lost, so computer control is unavailable',
      'ارتباط با میزکار قطع شد.'],
    ['timed_out', 'the Wayland compositor did not answer in time', 'جوابی به‌موقع نرسید.'],
    ['invalid', 'invalid args `goal` for command `agent_start`: invalid type: expected a string',
      'درخواست شکل درستی نداشت.'],
    // A Persian text of the host's own stands, whatever its kind.
    ['invalid', 'کار را کوتاه و روشن بنویس', 'کار را کوتاه و روشن بنویس'],
  ];
  for (const [kind, error, words] of cases) {
    await openApp({ fail: { agent_start: { error, kind } } });
    await startByComposer('باز کن');
    await until(async () => (await page.locator(`${card}.failed`).count()) === 1, { what: `the failed card (${kind})` });
    assert.equal(await text(page, `${card} .task-sum`), words, `${kind}: ${error}`);
  }
});

test('progress while another conversation is shown, and a card stored while running', async () => {
  await openApp();
  await startByComposer();
  await page.click('#new-chat');
  await report({ type: 'status', text: 'تایپ «سلام»' });
  assert.equal(await page.locator(card).count(), 1, 'the card joins the list shown');
  await page.click('#conv-list .conv .t');
  assert.equal(await page.locator(card).count(), 1);
  assert.deepEqual((await steps()).at(-1), 'تایپ «سلام»');

  // The program ends before the last report: the stored card stays running, and its stop only
  // asks the host.
  await openApp({}, { keepStorage: true });
  await page.click('#conv-list .conv .t');
  assert.equal(await page.locator(`${card}.run`).count(), 1);
  await page.click(`${card} [data-stop]`);
  assert.equal((await calls('agent_stop')).length, 1);
  await report({ type: 'done', status: 'done' });
  assert.equal(await page.locator(`${card}.run`).count(), 1);
});
