// The preferences in the settings sheet on the real main page, kept across runs, and the
// desktop notices of finished work that one of them turns off.
import { test, before, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { isVisible, until } from './harness.js';
import { REPLY_END, openChat, useChatPage } from './chat-page.js';
import { emitHostEvent, hostCalls, openWithHost } from '../../support/fake-host.js';

const LIGHT_BG = 'rgb(255, 255, 255)';
const DARK_BG = 'rgb(19, 20, 23)';

const ctx = useChatPage();
let stack;
let page;
let control;
before(async () => ({ stack, page, control } = await ctx.ready));
beforeEach(() => page.emulateMedia({ colorScheme: 'light' }));

const openApp = (options) => openChat(ctx, options);

const style = (selector, property) => page.evaluate(([s, p]) =>
  getComputedStyle(document.querySelector(s)).getPropertyValue(p), [selector, property]);
const storedPrefs = () => page.evaluate(() => JSON.parse(localStorage.getItem('prefs')));
const notices = async () => (await hostCalls(page)).filter((c) => c.command === 'notify').map((c) => c.args);
const checked = () => page.locator('#st-prefs input:checked').evaluateAll((is) => is.map((i) => `${i.name}=${i.value}`));

async function openSheet() {
  await page.click('#settings-btn');
  await until(() => isVisible(page, '#settings'), { what: 'the settings' });
}

test('the theme overrides the system appearance either way, and "system" follows it', async (t) => {
  const cases = [
    ['dark', 'light', DARK_BG], ['light', 'dark', LIGHT_BG],
    ['system', 'light', LIGHT_BG], ['system', 'dark', DARK_BG],
  ];
  await openApp();
  await openSheet();
  for (const [theme, system, background] of cases) {
    await t.test(`${theme} on a ${system} system`, async () => {
      await page.emulateMedia({ colorScheme: system });
      await page.check(`#st-prefs input[name="theme"][value="${theme}"]`);
      assert.equal(await style('body', 'background-color'), background);
      assert.equal(await style(':root', 'color-scheme'), background === DARK_BG ? 'dark' : 'light');
      assert.equal((await storedPrefs()).theme, theme);
    });
  }
});

test('the choices are kept across runs and applied before the app shows', async () => {
  await openApp();
  await openSheet();
  assert.deepEqual(await checked(), ['theme=system', 'text=normal', 'send=enter', 'notify=on']);
  assert.equal(await style('.msgs', 'font-size'), '14.5px');
  await page.check('#st-prefs input[name="theme"][value="dark"]');
  await page.check('#st-prefs input[name="text"][value="larger"]');
  await page.check('#st-prefs input[name="send"][value="ctrl-enter"]');
  await page.uncheck('#pf-notify');
  assert.equal(await style('.msgs', 'font-size'), '18.5px');
  assert.equal(await style('#input', 'font-size'), '18.5px');
  assert.deepEqual(await storedPrefs(), { theme: 'dark', text: 'larger', send: 'ctrl-enter', notify: false, zoom: 100 });

  await openWithHost(page, `${stack.ui.url}/index.html`, { key: null }, { keepStorage: true });
  await until(() => isVisible(page, '#login'), { what: 'the sign-in page' });
  assert.equal(await style('body', 'background-color'), DARK_BG, 'the sign-in page too');
  await openApp({ keepStorage: true });
  assert.equal(await style('.msgs', 'font-size'), '18.5px');
  await openSheet();
  assert.deepEqual(await checked(), ['theme=dark', 'text=larger', 'send=ctrl-enter']);
});

test('stored preferences of the wrong shape fall back one by one', async () => {
  await openApp({ storage: { prefs: { theme: 'blue', text: 'large', send: 7, notify: 'yes', zoom: 111 } } });
  await openSheet();
  assert.deepEqual(await checked(), ['theme=system', 'text=large', 'send=enter', 'notify=on']);
  assert.deepEqual((await hostCalls(page)).filter((c) => c.command === 'set_zoom'), []);
});

// The page asks the host for a notice only when the window is not focused; the focus itself
// is the browser's, stood in for here (the end-to-end test uses the real one).
const focus = (on) => page.evaluate((v) => { document.hasFocus = () => v; }, on);

async function reply(textSent) {
  await page.fill('#input', textSent);
  await page.press('#input', 'Enter');
  await until(async () => (await page.getAttribute('#send', 'title')) === 'فرستادن'
    && (await page.locator('.msg.assistant >> nth=-1').innerText()).includes(REPLY_END), { what: 'the reply' });
}

test('a reply that ends while the window is elsewhere asks for a notice; one in front does not', async () => {
  await openApp();
  await reply('در جلو');
  assert.deepEqual(await notices(), []);
  await focus(false);
  await reply('پشت پنجره‌ها');
  const id = await page.evaluate(() => JSON.parse(localStorage.getItem('convs'))[0].id);
  assert.deepEqual(await notices(), [{ kind: 'chat', target: id, title: 'پاسخ تاروین آماده است', body: 'در جلو' }]);

  await control.credit(0);
  await page.fill('#input', 'بی‌اعتبار');
  await page.press('#input', 'Enter');
  await until(async () => (await notices()).length === 2, { what: 'the notice of the failure' });
  assert.equal((await notices())[1].title, 'پاسخ تاروین نیامد');

  await page.evaluate(() => localStorage.setItem('prefs', JSON.stringify({ notify: false })));
  await openApp({ keepStorage: true });
  await control.credit(100);
  await focus(false);
  await reply('خاموش');
  assert.deepEqual(await notices(), [], 'the preference turns them off');
});

test('activating a notice shows its conversation; an unknown one changes nothing', async () => {
  const conv = (id, title) => ({ id, title, model: 'tarvin-chat', messages: [{ role: 'user', content: title }, { role: 'assistant', content: 'باشه' }] });
  await openApp({ storage: { convs: [conv('a1', 'اولی'), conv('b2', 'دومی')] } });
  await page.click('.tab[data-tab="gallery"]');
  await emitHostEvent(page, 'notice-open', { kind: 'chat', target: 'b2' });
  assert.equal(await isVisible(page, '#pane-chat'), true);
  assert.equal(await page.locator('#conv-list .conv.on').getAttribute('data-id'), 'b2');
  await emitHostEvent(page, 'notice-open', { kind: 'task', target: 'gone' });
  assert.equal(await page.locator('#conv-list .conv.on').getAttribute('data-id'), 'b2');
});

test('a picture that is made while the window is elsewhere asks for a notice that opens its card', async () => {
  await openApp();
  await page.click('.tab[data-tab="image"]');
  await page.fill('#img-prompt', 'فنجان قهوه');
  await page.click('#img-go');
  const card = page.locator('#img-out .job');
  await until(() => card.count(), { what: 'the job card' });
  const id = await card.getAttribute('data-job');
  await control.fault({ path: `/api/v1/jobs/${id}`, method: 'GET',
    body: JSON.stringify({ id, type: 'image', status: 'done', prompt: 'فنجان قهوه', assets: [] }) });
  await focus(false);
  await until(async () => (await notices()).length === 1, { what: 'the notice' });
  assert.deepEqual(await notices(), [{ kind: 'image', target: id, title: 'تصویر آماده است', body: 'فنجان قهوه' }]);

  await page.click('.tab[data-tab="chat"]');
  await emitHostEvent(page, 'notice-open', { kind: 'image', target: id });
  assert.equal(await isVisible(page, '#pane-image'), true);
  assert.equal(await page.evaluate(() => document.activeElement.dataset.job), id);
});
