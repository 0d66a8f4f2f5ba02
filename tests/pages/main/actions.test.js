// The buttons under the messages on the real main page against the stand-in service: copy,
// asking for the last reply again, retrying a failed one, and editing a message of the
// person's with its undo.
import { test, before } from 'node:test';
import assert from 'node:assert/strict';
import { isVisible, text, until } from './harness.js';
import { REPLY_END, openChat, useChatPage } from './chat-page.js';

const COSTS = 'مثل هر پیام، اعتبار مصرف می‌کند';

const ctx = useChatPage({ clipboard: true });
let page;
let control;
before(async () => ({ page, control } = await ctx.ready));

const user = (content) => ({ role: 'user', content });
const reply = (content, extra = {}) => ({ role: 'assistant', content, ...extra });
const CONV = {
  id: 'c1', title: 'اول', model: 'tarvin-chat',
  messages: [user('اول'), reply('**پاسخ** اول'), user('دوم'), reply('پاسخ `دوم`')],
};

const openApp = (convs = [CONV]) => openChat(ctx, { storage: { convs } });

const stored = () => page.evaluate(() => JSON.parse(localStorage.getItem('convs')));
const chatRequests = () => control.log({ path: '/api/v1/chat/completions', method: 'POST' });
const clipboard = () => page.evaluate(() => navigator.clipboard.readText());
const bubble = (n) => page.locator(`#msgs .msg >> nth=${n}`);
const act = (n, name) => bubble(n).locator(`[data-act="${name}"]`);
const idle = () => until(async () => (await page.getAttribute('#send', 'title')) === 'فرستادن', { what: 'the reply to end' });
const acts = () => page.locator('#msgs .msg').evaluateAll((els) => els.map((el) =>
  [...el.querySelectorAll('[data-act]')].map((b) => b.dataset.act)));

test('each message offers what fits it: the last reply alone is asked again, a task goal is not edited', async (t) => {
  const cases = [
    ['a plain conversation', [CONV], [['copy', 'edit'], ['copy'], ['copy', 'edit'], ['copy', 'regenerate']]],
    ['a failed last reply has its retry, no copy without text',
      [{ ...CONV, messages: [user('سلام'), reply('', { error: 'اعتبار کافی نیست.' })] }],
      [['copy', 'edit'], ['retry']]],
    ['a failed reply before others has no retry',
      [{ ...CONV, messages: [user('سلام'), reply('نیمه', { error: 'قطع شد' }), user('باز'), reply('باشه')] }],
      [['copy', 'edit'], ['copy'], ['copy', 'edit'], ['copy', 'regenerate']]],
    ['the goal of a computer task',
      [{ ...CONV, messages: [user('ماشین‌حساب را باز کن'), { kind: 'task', tid: 't1', goal: 'ماشین‌حساب را باز کن', state: 'done', steps: [], summary: 'شد' }] }],
      [['copy']]],
  ];
  for (const [name, convs, want] of cases) {
    await t.test(name, async () => {
      await openApp(convs);
      assert.deepEqual(await acts(), want);
    });
  }
  await openApp();
  assert.match(await act(3, 'regenerate').getAttribute('title'), new RegExp(COSTS));
});

test('the buttons show on hover and on keyboard focus, and copy the Markdown text with a confirmation', async () => {
  await openApp();
  const shown = (n) => bubble(n).locator('.acts').evaluate((el) => getComputedStyle(el).opacity);
  assert.equal(await shown(1), '0');
  await bubble(1).hover();
  await until(async () => (await shown(1)) === '1', { what: 'the buttons on hover' });

  await page.mouse.move(1, 1);
  await act(3, 'copy').focus();
  await until(async () => (await shown(3)) === '1', { what: 'the buttons on focus' });
  assert.equal(await shown(1), '0');
  await page.keyboard.press('Enter');
  await until(async () => (await bubble(3).locator('.copied').count()) === 1, { what: 'the confirmation' });
  assert.equal(await text(page, '#msgs .msg >> nth=3 >> .copied'), 'کپی شد');
  assert.equal(await bubble(3).locator('.copied').getAttribute('role'), 'status');
  assert.equal(await clipboard(), 'پاسخ `دوم`');

  await bubble(2).hover();
  await act(2, 'copy').click();
  assert.equal(await until(async () => ((await clipboard()) === 'دوم' ? 'دوم' : null), { what: 'the copy' }), 'دوم');
  await until(async () => (await page.locator('.copied').count()) === 0, { what: 'the confirmation to go' });
});

test('asking again and retrying send the same history again in place of the last reply', async (t) => {
  const cases = [
    ['regenerate', [CONV], 'regenerate', 3],
    ['retry after a failure', [{ ...CONV, messages: [...CONV.messages.slice(0, 3), reply('', { error: 'خطای ۵۰۰' })] }], 'retry', 3],
  ];
  for (const [name, convs, button, at] of cases) {
    await t.test(name, async () => {
      await control.reset();
      await control.config({ chat_piece_ms: 2 });
      await openApp(convs);
      await bubble(at).hover();
      await act(at, button).click();
      await until(async () => (await text(page, `#msgs .msg >> nth=${at} >> .msg-text`)).includes(REPLY_END),
        { what: 'the new reply' });
      await idle();
      const [request] = await chatRequests();
      assert.deepEqual(request.body.messages, [user('اول'), reply('**پاسخ** اول'), user('دوم')]);
      const kept = (await stored())[0].messages;
      assert.equal(kept.length, 4);
      assert.ok(kept[3].content.endsWith(REPLY_END));
      assert.equal(kept[3].error, undefined);
      assert.equal(await page.locator('.msg-error').count(), 0);
    });
  }
});

test('a retry that fails again shows the new failure with its retry', async () => {
  await control.fault({ path: '/api/v1/chat/completions', status: 500, error: 'سرور از کار افتاد.' });
  await openApp([{ ...CONV, messages: [user('سلام'), reply('', { error: 'قبلی' })] }]);
  await bubble(1).locator('[data-act="retry"]').click();
  await until(async () => (await text(page, '.msg-error-text')) === 'سرور از کار افتاد.', { what: 'the new failure' });
  assert.equal(await page.locator('.msg-error [data-act="retry"]').count(), 1);
  assert.equal((await chatRequests()).length, 1);
});

test('an edited message is sent again in place of what followed it; undo brings that back', async () => {
  await control.config({ chat_piece_ms: 60 });
  await openApp();
  await bubble(0).hover();
  await act(0, 'edit').click();
  const field = bubble(0).locator('.edit-input');
  assert.equal(await field.inputValue(), 'اول');
  assert.equal(await page.evaluate(() => document.activeElement.className), 'edit-input');
  await page.keyboard.press('Escape');
  assert.equal(await bubble(0).locator('.edit').count(), 0, 'Escape leaves the edit');
  assert.equal(await page.evaluate(() => document.activeElement.dataset.act), 'edit', 'the focus goes back');

  await page.keyboard.press('Enter');
  await field.fill('اول، ویرایش‌شده');
  await field.press('Enter');
  await until(() => isVisible(page, '#undo-toast'), { what: 'the undo' });
  assert.equal(await page.locator('#msgs .msg').count(), 2);
  assert.equal(await text(page, '#msgs .msg.user .msg-text'), 'اول، ویرایش‌شده');
  await until(async () => (await chatRequests()).length === 1, { what: 'the request' });
  assert.deepEqual((await chatRequests())[0].body.messages, [user('اول، ویرایش‌شده')]);

  await page.click('#undo-toast .undo-btn');
  assert.equal(await isVisible(page, '#undo-toast'), false);
  await idle();
  assert.deepEqual(await page.locator('#msgs .msg .msg-text').allInnerTexts(), ['اول', 'پاسخ اول', 'دوم', 'پاسخ دوم']);
  assert.deepEqual((await stored())[0].messages, CONV.messages, 'the undo is stored, the cut reply is gone');
});

test('an edit that is kept: the undo goes after a few seconds and the new reply stays', async () => {
  await openApp();
  await bubble(2).hover();
  await act(2, 'edit').click();
  await bubble(2).locator('.edit-input').fill('سوم');
  await bubble(2).locator('[data-act="edit-send"]').click();
  await until(() => isVisible(page, '#undo-toast'), { what: 'the undo' });
  await idle();
  await until(async () => !(await isVisible(page, '#undo-toast')), { timeout: 12000, what: 'the undo to go' });
  const kept = (await stored())[0].messages;
  assert.deepEqual(kept.slice(0, 3), [...CONV.messages.slice(0, 2), user('سوم')]);
  assert.ok(kept[3].content.endsWith(REPLY_END));
  assert.deepEqual((await chatRequests())[0].body.messages, [...CONV.messages.slice(0, 2), user('سوم')]);
});

test('while a reply streams, asking again waits and says why', async () => {
  await control.fault({ path: '/api/v1/chat/completions', delay_ms: 3000 });
  await openApp();
  await page.fill('#input', 'سوم');
  await page.press('#input', 'Enter');
  await bubble(3).hover();
  await act(3, 'copy').click();
  await bubble(2).hover();
  await act(2, 'edit').click();
  assert.equal(await text(page, '#toast'), 'پاسخ قبلی هنوز در راه است.');
  assert.equal(await page.locator('.edit').count(), 0);
  await page.click('#send');
  await idle();
});
