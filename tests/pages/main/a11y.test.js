// The main window for people with a screen reader, a keyboard or large text: axe-core at level AA
// on every screen state in both palettes, the two dialogs walked with the keyboard, what the live
// region says, and the layout at a 200 % zoom.
import { before, test } from 'node:test';
import assert from 'node:assert/strict';
import { isVisible, newAppPage, until, usePageStack } from './harness.js';
import { emitHostEvent, openWithHost } from '../../support/fake-host.js';
import { assertAccessible } from '../../support/axe.js';
import { madeJob } from '../media/support.js';

const TASKS = ['run', 'done', 'stopped', 'failed'].map((state, i) => ({
  kind: 'task', tid: `t${i}`, goal: `کار شماره‌ی ${i}`, state, steps: ['شروع شد', 'ماشین‌حساب را باز کردم'],
  summary: state === 'run' ? '' : 'تمام.',
}));
const CONVERSATION = {
  id: 'c1', title: 'گفتگوی نمونه', model: 'tarvin-chat',
  messages: [
    { role: 'user', content: 'سلام! چطور شروع کنم؟' },
    { role: 'assistant', content: 'این **پاسخ** است با `کد` و فهرست:\n\n- یک\n- دو\n\n```js\nconst a = 1;\n```' },
    { role: 'assistant', content: 'پاسخی که بریده شد', interrupted: true },
    ...TASKS,
  ],
};
const MANY = Array.from({ length: 12 }, (_, i) => ({ id: `m${i}`, title: `گفتگوی ${i}`, messages: [] }));

const ctx = usePageStack({ config: { job_queued_ms: 300, job_running_ms: 300 } });
let stack;
let page;
let control;
before(async () => ({ stack, page, control } = await ctx.ready));

async function openApp(on = page, storage = { convs: [CONVERSATION, ...MANY] }) {
  await openWithHost(on, `${stack.ui.url}/index.html`, { key: stack.service.key }, { storage });
  await until(async () => (await on.locator('#chat-model option').count()) > 0, { what: 'the app' });
  await until(async () => (await on.locator('#st-pc-state').textContent()) !== '', { what: 'the computer check' });
  await on.evaluate(() => document.fonts.ready);
}

const focused = (on = page) => on.evaluate(() => {
  const el = document.activeElement;
  return el === document.body ? 'body' : el.id || el.getAttribute('aria-label') || el.textContent.trim();
});
const inside = (selector) => page.evaluate((s) => document.querySelector(s).contains(document.activeElement), selector);
const said = () => page.evaluate(() => window.__said);

// Every text the live region takes, in order.
async function hearAnnouncements() {
  await page.evaluate(() => {
    window.__said = [];
    const region = document.getElementById('announce');
    window.__hearing?.disconnect();
    window.__hearing = new MutationObserver(() => window.__said.push(region.textContent));
    window.__hearing.observe(region, { childList: true, characterData: true, subtree: true });
  });
}

test('no AA violation on any screen of the main window, light and dark', async () => {
  await openWithHost(page, `${stack.ui.url}/index.html`, {});
  await until(() => isVisible(page, '#login-btn'), { what: 'the sign-in page' });
  await assertAccessible(page, 'sign-in');
  await page.click('#login-btn');
  await until(async () => (await page.locator('#login-code').innerText()).length === 6, { what: 'the code' });
  await assertAccessible(page, 'sign-in, waiting');

  await openApp();
  await assertAccessible(page, 'a conversation with replies and task cards');
  await page.click('#mode [data-mode="pc"]');
  await assertAccessible(page, 'computer mode');
  await page.click('#new-chat');
  await assertAccessible(page, 'a fresh conversation');

  await page.click('.tab[data-tab="image"]');
  await page.fill('#img-prompt', 'فنجان قهوه');
  await page.click('#img-go');
  await until(() => page.locator('#img-out .job .spin').count(), { what: 'the job in progress' });
  await assertAccessible(page, 'the picture maker with a job in progress');
  await until(() => page.locator('#img-out .thumb img').count(), { timeout: 20000, what: 'the finished job' });
  await assertAccessible(page, 'the picture maker with a finished job');
  await page.click('.tab[data-tab="video"]');
  await assertAccessible(page, 'the video maker');

  await madeJob(stack, 'video', { model: 'tarvin-video', prompt: 'بخار روی فنجان', duration: 5 });
  await page.click('.tab[data-tab="gallery"]');
  await until(async () => (await page.locator('#gal .thumb').count()) === 2, { what: 'the gallery' });
  await until(() => page.locator('#gal .thumb video').count(), { what: 'the video thumbnail' });
  await assertAccessible(page, 'the gallery');
  for (const kind of ['image', 'video']) {
    await page.click(`#gal .thumb[data-type="${kind}"]`);
    await until(() => isVisible(page, '#viewer'), { what: `the ${kind} viewer` });
    await assertAccessible(page, `the viewer with a ${kind}`);
    await page.keyboard.press('Escape');
  }

  await page.click('#settings-btn');
  await until(() => isVisible(page, '#settings'), { what: 'the sheet' });
  await assertAccessible(page, 'the settings sheet');
  await page.click('#st-keys');
  await until(() => isVisible(page, '#keys'), { what: 'the shortcuts sheet' });
  await assertAccessible(page, 'the shortcuts sheet');
});

test('state and names: tabs, toggles, the open conversation, the account and media', async () => {
  await openApp();
  const selected = () => page.locator('.tab[role="tab"]').evaluateAll((ts) => ts.map((t) => `${t.dataset.tab}:${t.getAttribute('aria-selected')}:${t.tabIndex}`));
  assert.deepEqual(await selected(), ['chat:true:0', 'image:false:-1', 'video:false:-1', 'gallery:false:-1']);
  // The arrow keys move along the tabs and open each; the selected one alone takes Tab.
  await page.focus('.tab[data-tab="chat"]');
  await page.keyboard.press('ArrowDown');
  assert.deepEqual(await selected(), ['chat:false:-1', 'image:true:0', 'video:false:-1', 'gallery:false:-1']);
  assert.equal(await isVisible(page, '#pane-image'), true);
  await page.keyboard.press('ArrowUp');
  await page.keyboard.press('ArrowUp');
  assert.equal(await page.evaluate(() => document.activeElement.dataset.tab), 'gallery', 'up from the first wraps round');
  await page.keyboard.press('Home');
  assert.deepEqual(await selected(), ['chat:true:0', 'image:false:-1', 'video:false:-1', 'gallery:false:-1']);

  const pressed = (sel) => page.locator(sel).evaluateAll((bs) => bs.map((b) => b.getAttribute('aria-pressed')));
  assert.deepEqual(await pressed('#mode button'), ['true', 'false']);
  await page.click('#mode [data-mode="pc"]');
  assert.deepEqual(await pressed('#mode button'), ['false', 'true']);
  await page.click('.tab[data-tab="gallery"]');
  await page.click('#gal-filter button[data-f="video"]');
  assert.deepEqual(await pressed('#gal-filter button'), ['false', 'false', 'true']);
  await page.click('.tab[data-tab="image"]');
  const ratios = await pressed('#img-ratio button');
  assert.equal(ratios.filter((p) => p === 'true').length, 1, 'one ratio pressed');
  await page.click('#img-ratio button:not([aria-pressed="true"]) >> nth=0');
  assert.equal((await pressed('#img-ratio button')).filter((p) => p === 'true').length, 1);
  assert.notDeepEqual(await pressed('#img-ratio button'), ratios);

  await page.click('.tab[data-tab="chat"]');
  assert.equal(await page.locator('#msgs .msg.user .vh').first().textContent(), 'پیام تو:');
  assert.equal(await page.locator('#msgs .msg.assistant .vh').first().textContent(), 'پاسخ تاروین:');
  const current = () => page.locator('#conv-list [aria-current="true"]').allInnerTexts();
  assert.deepEqual(await current(), ['گفتگوی نمونه']);
  await page.click('#conv-list .conv[data-id="m3"] .t');
  assert.deepEqual(await current(), ['گفتگوی 3']);

  const named = (sel) => page.locator(sel).evaluate((el) => [el.getAttribute('aria-label'),
    el.getAttribute('aria-describedby') && document.getElementById(el.getAttribute('aria-describedby')).textContent]);
  assert.deepEqual(await named('#settings-btn'), ['تنظیمات', 'کاربر نمونه']);
  assert.equal(await page.locator('#balance').textContent(), 'اعتبار: ۵۰۰');
  for (const id of ['input', 'img-prompt', 'vid-prompt']) {
    assert.ok(await page.locator(`label[for="${id}"]`).textContent(), `${id} has a label`);
  }
});

test('the trash button of a conversation shows on keyboard focus', async () => {
  await openApp();
  const trash = '#conv-list .conv[data-id="m0"] .x';
  assert.equal(await isVisible(page, trash), false, 'hidden at rest');
  await page.focus('#conv-list .conv[data-id="m0"] .t');
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.classList.contains('x')), true);
  assert.equal(await isVisible(page, trash), true, 'shown while focused');
  await page.keyboard.press('Enter');
  assert.equal(await page.locator('#conv-list .conv[data-id="m0"]').count(), 0, 'deleted by the keyboard');
});

// Tab goes through the dialog's controls and from the last comes back to the first, Shift+Tab
// from the first goes to the last, and nothing behind the dialog is reached. Answers how many
// stops the round had.
async function walk(box) {
  const mark = () => page.evaluate(() => {
    window.__stops = window.__stops ?? new Map();
    const el = document.activeElement;
    if (!window.__stops.has(el)) window.__stops.set(el, window.__stops.size);
    return window.__stops.get(el);
  });
  await page.evaluate(() => { window.__stops = new Map(); });
  const seen = [await mark()];
  for (let i = 0; i < 40; i++) {
    await page.keyboard.press('Tab');
    assert.equal(await inside(box), true, `Tab ${i + 1} stays in ${box}`);
    seen.push(await mark());
    if (seen.at(-1) === seen[0]) break;
  }
  assert.equal(seen.at(-1), seen[0], `the Tabs come round to the first control: ${seen.join(' ')}`);
  assert.equal(new Set(seen).size, seen.length - 1, 'each control once in a round');
  await page.keyboard.press('Shift+Tab');
  assert.equal(await mark(), seen.at(-2), 'Shift+Tab from the first goes to the last');
  return seen.length - 1;
}

test('the settings sheet and the viewer are modal dialogs for the keyboard', async () => {
  await openApp();
  for (const box of ['#settings-box', '#viewer-box']) {
    const dialog = page.locator(box);
    assert.equal(await dialog.getAttribute('role'), 'dialog');
    assert.equal(await dialog.getAttribute('aria-modal'), 'true');
  }

  await page.focus('#settings-btn');
  await page.keyboard.press('Enter');
  await until(() => isVisible(page, '#settings'), { what: 'the sheet' });
  assert.equal(await focused(), 'settings-close', 'the focus moves to the first control');
  assert.equal(await page.evaluate(() => document.getElementById('app').inert), true, 'the page behind is inert');
  assert.ok(await walk('#settings-box') >= 5, 'the sheet\'s controls are all in the round');
  await page.keyboard.press('Escape');
  assert.equal(await isVisible(page, '#settings'), false);
  assert.equal(await focused(), 'settings-btn', 'the focus goes back to the opener');
  assert.equal(await page.evaluate(() => document.getElementById('app').inert), false);

  const job = await madeJob(stack, 'image', { model: 'tarvin-image', prompt: 'کوه در مه', n: 1 });
  await page.click('.tab[data-tab="gallery"]');
  const thumb = `#gal .thumb[data-asset="${job.assets[0].id}"]`;
  await until(() => page.locator(`${thumb} img`).count(), { what: 'the thumbnail' });
  assert.equal(await page.locator(thumb).getAttribute('aria-label'), 'کوه در مه');
  await page.focus(thumb);
  await page.keyboard.press('Enter');
  await until(() => isVisible(page, '#viewer'), { what: 'the viewer' });
  assert.equal(await focused(), 'viewer-save');
  assert.equal(await page.locator('#viewer-media img').getAttribute('alt'), 'کوه در مه');
  assert.equal(await page.locator('#viewer-title').textContent(), 'تصویر');
  assert.equal(await walk('#viewer-box'), 2, 'save and close');
  await page.keyboard.press('Escape');
  assert.equal(await isVisible(page, '#viewer'), false);
  assert.equal(await page.evaluate((s) => document.activeElement === document.querySelector(s), thumb), true,
    'the focus goes back to the thumbnail');
  await page.focus(thumb);
  await page.keyboard.press('Enter');
  await until(() => isVisible(page, '#viewer'), { what: 'the viewer again' });
  await page.click('#viewer-close');
  assert.equal(await page.evaluate((s) => document.activeElement === document.querySelector(s), thumb), true,
    'closing by the button gives the focus back too');
});

test('the live region says a finished reply, a job\'s new status and a task\'s state once each', async () => {
  await openApp();
  await hearAnnouncements();
  await page.fill('#input', 'یک فهرست کوتاه بده');
  await page.press('#input', 'Enter');
  await until(async () => (await said()).length > 0, { what: 'the reply said' });
  await until(async () => !(await page.locator('#send').evaluate((b) => b.classList.contains('busy'))), { what: 'the end' });
  const reply = await page.locator('#msgs .msg.assistant >> nth=-1 >> .msg-text').evaluate((t) => {
    const copy = t.cloneNode(true);
    for (const el of copy.querySelectorAll('button')) el.remove();
    return copy.textContent.trim();
  });
  assert.deepEqual(await said(), [`پاسخ تاروین: ${reply}`], 'once, when finished, without the buttons');

  await hearAnnouncements();
  await page.click('#mode [data-mode="pc"]');
  await page.fill('#input', 'ماشین‌حساب را باز کن');
  await page.press('#input', 'Enter');
  await emitHostEvent(page, 'agent', { type: 'started' });
  await emitHostEvent(page, 'agent', { type: 'status', text: 'ماشین‌حساب را باز کردم' });
  await emitHostEvent(page, 'agent', { type: 'status', text: 'عدد را نوشتم' });
  await emitHostEvent(page, 'agent', { type: 'done', status: 'done', summary: 'حاصل ۵۵۳۵ است.' });
  await until(() => page.locator('#msgs .task.done').count(), { what: 'the task done' });
  assert.deepEqual(await said(), ['کار با کامپیوتر: در حال انجام', 'کار با کامپیوتر: انجام شد']);

  await hearAnnouncements();
  await page.click('.tab[data-tab="image"]');
  await page.fill('#img-prompt', 'گل آفتابگردان');
  await page.click('#img-go');
  await until(() => page.locator('#img-out .thumb').count(), { timeout: 20000, what: 'the finished job' });
  const heard = await said();
  assert.equal(heard.at(-1), 'گل آفتابگردان: آماده');
  assert.equal(new Set(heard).size, heard.length, `each status once: ${heard.join(' | ')}`);
  assert.ok(heard.every((h) => h.startsWith('گل آفتابگردان: ')));
});

// A 200 % zoom of a 1180 by 780 window: the view is 590 by 390 CSS pixels at twice the pixels.
test('at a 200 % zoom every screen fits its width, and the side bar is a drawer with its rows', async () => {
  const zoomed = await newAppPage(stack.browser, { width: 590, height: 390 });
  try {
    await openApp(zoomed);
    const fitsWidth = () => zoomed.evaluate(() => [...document.querySelectorAll('body *')]
      .filter((el) => el.getClientRects().length > 0 && el.scrollWidth > el.clientWidth + 1
        && ['auto', 'scroll'].includes(getComputedStyle(el).overflowX) && !el.closest('pre'))
      .map((el) => el.id || el.className));
    assert.equal(await zoomed.locator('#drawer-btn').isVisible(), true);
    assert.equal(await zoomed.locator('#side').isVisible(), false, 'the side bar is folded away');
    await zoomed.click('#drawer-btn');
    await until(() => zoomed.locator('#conv-list').isVisible(), { what: 'the drawer' });
    assert.equal(await zoomed.locator('#drawer-btn').getAttribute('aria-expanded'), 'true');
    const rows = await zoomed.locator('#conv-list .conv').evaluateAll((rs) => rs.map((r) => r.getBoundingClientRect().height));
    assert.equal(rows.length, 13);
    assert.ok(rows.every((h) => h >= 20), `every row keeps its height: ${rows}`);
    await zoomed.locator('#conv-list .conv >> nth=-1').scrollIntoViewIfNeeded();
    assert.equal(await zoomed.locator('#conv-list .conv >> nth=-1').isVisible(), true, 'the drawer scrolls to the last row');
    await assertAccessible(zoomed, 'the open drawer at 200 %');
    await zoomed.click('#conv-list .conv[data-id="m2"] .t');
    assert.equal(await zoomed.locator('#drawer-btn').getAttribute('aria-expanded'), 'false', 'choosing closes the drawer');
    assert.deepEqual(await fitsWidth(), []);
    assert.ok(await zoomed.evaluate(() => document.getElementById('msgs').clientHeight > 60), 'the messages keep room');

    for (const name of ['image', 'video', 'gallery']) {
      await zoomed.click('#drawer-btn');
      await zoomed.click(`.tab[data-tab="${name}"]`);
      assert.equal(await zoomed.locator(`#pane-${name}`).isVisible(), true);
      assert.deepEqual(await fitsWidth(), [], name);
    }
    await zoomed.click('#drawer-btn');
    await zoomed.click('.tab[data-tab="image"]');
    const pane = await zoomed.locator('#pane-image').evaluate((p) => ({ scrolls: getComputedStyle(p).overflowY, jobs: getComputedStyle(p.querySelector('.jobs')).overflowY }));
    assert.deepEqual(pane, { scrolls: 'auto', jobs: 'visible' }, 'the maker pane scrolls as a whole');

    await zoomed.click('#drawer-btn');
    await zoomed.click('#settings-btn');
    await until(() => zoomed.locator('#settings').isVisible(), { what: 'the sheet' });
    const sheet = await zoomed.locator('#settings-box').evaluate((b) => ({
      fits: b.getBoundingClientRect().width <= innerWidth && b.getBoundingClientRect().height <= innerHeight,
      across: b.scrollWidth > b.clientWidth,
    }));
    assert.deepEqual(sheet, { fits: true, across: false }, 'the sheet fits and scrolls only downwards');
    await zoomed.keyboard.press('Escape');
    await zoomed.keyboard.press('Escape');
    assert.equal(await zoomed.locator('#drawer-btn').getAttribute('aria-expanded'), 'false', 'Escape closes the drawer');
    assert.deepEqual(zoomed.errors, []);
  } finally {
    await zoomed.context().close();
  }
});
