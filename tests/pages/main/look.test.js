// The main window's look: light and dark, the embedded face, the layout's sizes, motion, and
// screenshots under test-output/pages/ for a person to look at.
import { test, before, after, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { OUTPUT, isVisible, newAppPage, startStack, until } from './harness.js';
import { openWithHost } from '../../support/fake-host.js';

const REPLY = [
  'این یک پاسخ نمونه است با **متن پررنگ** و کد درون‌خطی `npm test`.',
  '',
  '## گام‌ها',
  '1. نصب',
  '2. اجرا',
  '- نکته‌ی آخر',
  '',
  '```js',
  "const salam = 'hello';",
  '```',
].join('\n');

const CONVERSATION = {
  id: 'c1', title: 'یک گفتگوی نمونه برای دیدن ظاهر صفحه', model: 'tarvin-chat',
  messages: [
    { role: 'user', content: 'سلام! چطور شروع کنم؟\nدو خط دارد.' },
    { role: 'assistant', content: REPLY },
  ],
};
const LONG_TITLE = { id: 'c2', title: 'عنوانی بسیار بلند که هرگز در یک خط کنار جا نمی‌شود و باید بریده شود', messages: [] };

let stack;
let page;
let home;

before(async () => {
  stack = await startStack();
  home = `${stack.ui.url}/index.html`;
  page = await newAppPage(stack.browser);
});

after(() => stack?.close());

afterEach(() => {
  assert.deepEqual(page.errors.splice(0), [], 'no uncaught errors in the page');
});

async function showSignIn(settings = {}) {
  await openWithHost(page, home, settings);
  await until(() => isVisible(page, '#login-btn'), { what: 'the sign-in page' });
  await page.evaluate(() => document.fonts.ready);
}

async function showConversation(settings = {}) {
  await openWithHost(page, home, { key: stack.service.key, ...settings },
    { storage: { convs: [CONVERSATION, LONG_TITLE] } });
  await until(async () => (await page.locator('#chat-model option').count()) > 0, { what: 'the app' });
  await page.evaluate(() => document.fonts.ready);
}

const style = (selector, property) => page.evaluate(([s, p]) =>
  getComputedStyle(document.querySelector(s)).getPropertyValue(p), [selector, property]);

test('screenshots of the sign-in page and a conversation, light and dark', async () => {
  for (const scheme of ['light', 'dark']) {
    await page.emulateMedia({ colorScheme: scheme });
    await showSignIn();
    await page.screenshot({ path: join(OUTPUT, `main-signin-${scheme}.png`) });
    await page.click('#login-btn');
    await until(async () => (await page.locator('#login-code').innerText()).length === 6, { what: 'the code' });
    await page.screenshot({ path: join(OUTPUT, `main-signin-wait-${scheme}.png`) });
    await showConversation();
    await page.screenshot({ path: join(OUTPUT, `main-conversation-${scheme}.png`) });
    await page.click('#new-chat');
    await page.screenshot({ path: join(OUTPUT, `main-hello-${scheme}.png`) });
  }
  await page.emulateMedia({ colorScheme: 'light' });
});

test('the palette follows the system appearance at once', async () => {
  await showConversation();
  await page.emulateMedia({ colorScheme: 'light' });
  assert.equal(await style('body', 'background-color'), 'rgb(255, 255, 255)');
  assert.equal(await style('.side', 'background-color'), 'rgb(246, 245, 243)');
  await page.emulateMedia({ colorScheme: 'dark' });
  assert.equal(await style('body', 'background-color'), 'rgb(19, 20, 23)');
  assert.equal(await style('.side', 'background-color'), 'rgb(24, 25, 29)');
  assert.equal(await style(':root', 'color-scheme'), 'dark');
  assert.equal(await style('.msg.user', 'background-color'), 'rgb(36, 39, 45)');
  await page.emulateMedia({ colorScheme: 'light' });
});

test('text uses the embedded face after "Yekan Bakh", right to left', async () => {
  await showConversation();
  assert.match(await style('body', 'font-family'), /^"Yekan Bakh", Vazirmatn, Tahoma/);
  assert.equal(await page.evaluate(() => document.fonts.check('700 14.5px Vazirmatn')
    && document.fonts.check('400 14.5px Vazirmatn')), true);
  const faces = await page.evaluate(() => [...document.fonts].filter((f) => f.status === 'loaded')
    .map((f) => `${f.family} ${f.weight}`));
  assert.ok(faces.includes('Vazirmatn 400'), faces.join());
  assert.equal(await style('body', 'direction'), 'rtl');
  assert.equal(await style('.msg-text pre', 'direction'), 'ltr');
});

test('the narrow window gives a 200 px side bar at the right edge, the wide one 240 px', async () => {
  await showConversation();
  const side = () => page.evaluate(() => {
    const r = document.querySelector('.side').getBoundingClientRect();
    return [r.width, r.right];
  });
  assert.deepEqual(await side(), [240, 1180]);
  await page.setViewportSize({ width: 860, height: 700 });
  assert.deepEqual(await side(), [200, 860]);
  await page.setViewportSize({ width: 861, height: 700 });
  assert.deepEqual(await side(), [240, 861]);
  await page.setViewportSize({ width: 1180, height: 780 });
});

test('long titles are cut on one line; wide code scrolls inside the 760 px column', async () => {
  await showConversation();
  const cut = await page.evaluate(() => {
    const t = document.querySelector('.conv[data-id="c2"] .t');
    return { over: t.scrollWidth > t.clientWidth, style: getComputedStyle(t).textOverflow, lines: t.getClientRects().length };
  });
  assert.deepEqual(cut, { over: true, style: 'ellipsis', lines: 1 });
  await page.evaluate(() => {
    document.querySelector('.msg.assistant .msg-text pre code').textContent = 'x'.repeat(2000);
  });
  const sizes = await page.evaluate(() => {
    const pre = document.querySelector('.msg-text pre');
    const msg = document.querySelector('.msg.assistant');
    return { scrolls: pre.scrollWidth > pre.clientWidth, width: msg.getBoundingClientRect().width,
      page: document.documentElement.scrollWidth };
  });
  assert.equal(sizes.scrolls, true);
  assert.ok(sizes.width <= 760, `reply width ${sizes.width}`);
  assert.equal(sizes.page, 1180);
});

test('the macos class clears the title bar; other platforms keep plain spacing', async () => {
  for (const [platform, top, left] of [['linux', '10px', '22px'], ['macos', '34px', '86px']]) {
    await showConversation({ platform });
    assert.equal(await style('.side', 'padding-top'), top, platform);
    assert.equal(await style('#pane-chat .head', 'padding-left'), left, platform);
  }
});

test('reduced motion stops the spinner and the typing dots', async () => {
  await showSignIn();
  await page.evaluate(() => {
    document.getElementById('msgs').insertAdjacentHTML('beforeend',
      '<span class="typing"><span></span><span></span><span></span></span>');
  });
  assert.equal(await style('.spin', 'animation-name'), 'turn');
  assert.equal(await style('.typing span', 'animation-name'), 'fade');
  await page.emulateMedia({ reducedMotion: 'reduce' });
  assert.equal(await style('.spin', 'animation-name'), 'none');
  assert.equal(await style('.typing span', 'animation-name'), 'none');
  await page.emulateMedia({ reducedMotion: 'no-preference' });
});
