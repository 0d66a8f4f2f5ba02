// What the main page does with its local storage when it holds damaged records or is full.
import { test, before, after, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { isVisible, openStack, text, until } from './harness.js';
import { openWithHost } from '../../support/fake-host.js';

const NOT_KEPT = 'جا برای نگه داشتن گفتگوها نماند؛ گفتگوهای تازه فقط تا بستن برنامه می‌مانند.';
const INTERRUPTED = '⚠️ پاسخ نیمه‌کاره ماند.';

let stack;
let page;
let home;
let control;

before(async () => {
  ({ stack, control, page } = await openStack());
  home = `${stack.ui.url}/index.html`;
});

after(() => stack?.close());

beforeEach(async () => {
  await control.reset();
  await control.config({ chat_piece_ms: 2 });
});

afterEach(() => {
  assert.deepEqual(page.errors.splice(0), [], 'no uncaught errors in the page');
});

async function openApp(storage) {
  await openWithHost(page, home, { key: stack.service.key }, { storage });
  await until(async () => (await page.locator('#chat-model option').count()) > 0,
    { what: 'the app with its models' });
}

const rows = () => page.locator('#conv-list .conv .t').allInnerTexts();

test('damaged storage: the app enters and shows every well-formed conversation', async () => {
  await openApp({
    convs: [
      null,
      'گفتگو',
      { id: 'no-messages', title: 'بی‌پیام' },
      { id: 'a', title: 'اول', model: 'tarvin-chat', messages: [
        null, 42, 'hi', { content: 'بی‌نقش' }, { role: 'user', content: { x: 1 } },
        { role: 'user', content: 'سلام' },
        { role: 'assistant', content: '' },
      ] },
      { id: 'b', title: 7, messages: [{ role: 'user', content: 'دوم' }, { role: 'assistant', content: 'باشه' }] },
      { id: 'a', title: 'تکراری', messages: [] },
    ],
    'm-chat': { broken: true },
    'm-image': 12,
  });
  assert.equal(await isVisible(page, '#app'), true);
  assert.equal(await isVisible(page, '#login'), false);
  assert.deepEqual(await rows(), ['اول', 'گفتگوی تازه']);
  assert.equal(await page.inputValue('#chat-model'), 'tarvin-chat', 'a damaged model choice falls back to the first');

  // The first conversation opens: its cut-off reply shows as interrupted, not as typing dots.
  assert.deepEqual(await page.locator('#msgs .msg').evaluateAll((els) => els.map((e) => e.className)),
    ['msg user', 'msg assistant']);
  assert.equal(await page.locator('#msgs .typing').count(), 0);
  assert.equal(await text(page, '#msgs .msg.assistant .interrupted'), INTERRUPTED);

  // A new message in it sends no empty assistant message back.
  await page.fill('#input', 'دوباره');
  await page.press('#input', 'Enter');
  await until(async () => !(await page.locator('#send').evaluate((b) => b.classList.contains('busy'))),
    { what: 'the reply to end' });
  const [request] = await control.log({ path: '/api/v1/chat/completions', method: 'POST' });
  assert.deepEqual(request.body.messages, [{ role: 'user', content: 'سلام' }, { role: 'user', content: 'دوباره' }]);
  const stored = await page.evaluate(() => JSON.parse(localStorage.getItem('convs')));
  assert.deepEqual(stored.map((c) => c.id), ['a', 'b'], 'what is stored again is the repaired list');
});

test('a full storage is said once per run, and the conversation goes on in memory', async () => {
  await openApp({});
  await page.evaluate(() => {
    const setItem = Storage.prototype.setItem;
    Storage.prototype.setItem = function full(key, value) {
      if (key === 'convs') throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
      return setItem.call(this, key, value);
    };
  });
  await page.fill('#input', 'یک');
  await page.press('#input', 'Enter');
  await until(() => isVisible(page, '#toast'), { what: 'the toast' });
  assert.equal(await text(page, '#toast'), NOT_KEPT);
  await page.evaluate(() => { document.getElementById('toast').hidden = true; });
  await until(async () => !(await page.locator('#send').evaluate((b) => b.classList.contains('busy'))),
    { what: 'the reply to end' });
  await page.fill('#input', 'دو');
  await page.press('#input', 'Enter');
  await until(async () => (await page.locator('#msgs .msg').count()) === 4, { what: 'the second exchange' });
  await until(async () => !(await page.locator('#send').evaluate((b) => b.classList.contains('busy'))),
    { what: 'the second reply to end' });
  assert.equal(await isVisible(page, '#toast'), false, 'told once only');
  assert.deepEqual(await rows(), ['یک']);
  assert.equal(await page.evaluate(() => localStorage.getItem('convs')), null);
});
