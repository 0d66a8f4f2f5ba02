// The conversations kept by the host's history on the real main page, against a fake host
// that keeps them in memory: the first import, opening, rename, pin, delete with its undo,
// export, search, and a reply written while it streams.
import { test, before } from 'node:test';
import assert from 'node:assert/strict';
import { isVisible, text, until } from './harness.js';
import { useChatPage } from './chat-page.js';
import { openWithHost, hostCalls, hostSettings } from '../../support/fake-host.js';

const ctx = useChatPage();
let stack;
let page;
let home;
let control;

before(async () => ({ stack, page, control, home } = await ctx.ready));

const conv = (id, title, updated, messages = [{ id: `${id}-1`, role: 'user', content: `پیام ${title}` }]) => ({
  id, title, model: '', pinned: false, created: updated, updated, messages,
});

async function openApp(history, storage = {}) {
  await openWithHost(page, home, { key: stack.service.key, history }, { storage });
  await until(async () => (await page.locator('#chat-model option').count()) > 0, { what: 'the app with its models' });
}

const rows = () => page.locator('#conv-list .conv .t').allInnerTexts();
const calls = async (command) => (await hostCalls(page)).filter((c) => c.command === command).map((c) => c.args);
const row = (title) => page.locator('#conv-list .conv', { hasText: title });
// The row's buttons show on hover, as a pointer reaches them.
async function press(title, button) {
  await row(title).hover();
  await row(title).locator(button).click();
}

test('the local-storage list is imported once, repaired and whole, and left in place', async () => {
  const local = [
    ...Array.from({ length: 65 }, (_, i) => ({ id: `c${i}`, title: `گفتگو ${i}`, messages: [{ role: 'user', content: `متن ${i}` }] })),
    { id: 'c3', title: 'تکراری', messages: [] },
    { title: 'بی‌شناسه', messages: [] },
    'خراب',
  ];
  await openApp({ convs: [], imported: false }, { convs: local });
  await until(async () => (await rows()).length === 65, { what: 'every imported conversation' });
  const [imported] = await calls('history_import');
  assert.equal(imported.convs.length, 65);
  assert.equal(imported.convs[3].title, 'گفتگو 3', 'the first of a repeated id is kept');
  assert.equal(await page.evaluate(() => JSON.parse(localStorage.getItem('convs')).length), 68);
  await until(async () => (await page.locator('#msgs .msg').count()) === 1, { what: 'the first conversation' });
  assert.equal(await text(page, '#msgs .msg.user .msg-text'), 'متن 0');

  await page.reload();
  await until(async () => (await rows()).length === 65, { what: 'the list after a restart' });
  assert.deepEqual(await calls('history_import'), [], 'imported at the first start only');
});

test('messages are read when a conversation opens', async () => {
  await openApp({ imported: true, convs: [conv('a', 'اول', 3), conv('b', 'دوم', 2)] });
  await until(async () => (await rows()).length === 2, { what: 'the list' });
  assert.deepEqual((await calls('history_open')).map((a) => a.id), ['a']);
  await row('دوم').locator('.t').click();
  await until(async () => (await page.locator('#msgs .msg').count()) === 1
    && (await text(page, '#msgs .msg-text')) === 'پیام دوم', { what: 'the second conversation' });
  assert.deepEqual((await calls('history_open')).map((a) => a.id), ['a', 'b']);
});

test('rename is inline: Enter keeps the new name, Escape the old one', async () => {
  await openApp({ imported: true, convs: [conv('a', 'نام قدیم', 3)] });
  await until(async () => (await rows()).length === 1, { what: 'the list' });
  await press('نام قدیم', '.ren');
  const field = page.locator('#conv-list .rename');
  assert.equal(await field.inputValue(), 'نام قدیم');
  await field.fill('چیزی دیگر');
  await field.press('Escape');
  assert.deepEqual(await rows(), ['نام قدیم']);
  assert.deepEqual(await calls('history_rename'), []);
  assert.equal(await page.evaluate(() => document.activeElement.className), 't', 'focus is back on the title');

  await press('نام قدیم', '.ren');
  await field.fill('  سفر به شیراز ');
  await field.press('Enter');
  assert.deepEqual(await rows(), ['سفر به شیراز']);
  assert.deepEqual(await calls('history_rename'), [{ id: 'a', title: 'سفر به شیراز' }]);
  assert.equal((await hostSettings(page)).history.convs[0].title, 'سفر به شیراز');
});

test('a pinned conversation goes to the top and stays there after a restart', async () => {
  await openApp({ imported: true, convs: [conv('a', 'تازه', 3), conv('b', 'کهنه', 2)] });
  await until(async () => (await rows()).length === 2, { what: 'the list' });
  await press('کهنه', '.pin');
  await page.mouse.move(0, 0);
  assert.deepEqual(await rows(), ['کهنه', 'تازه']);
  assert.equal(await row('کهنه').locator('.pin').getAttribute('aria-pressed'), 'true');
  assert.equal(await row('کهنه').locator('.pin').isVisible(), true, 'a pinned mark shows without hover');
  assert.deepEqual(await calls('history_pin'), [{ id: 'b', on: true }]);
  await page.reload();
  await until(async () => (await rows()).length === 2, { what: 'the list after a restart' });
  assert.deepEqual(await rows(), ['کهنه', 'تازه']);
});

test('delete shows an undo for several seconds; the button shows on keyboard focus', async () => {
  await openApp({ imported: true, convs: [conv('a', 'یک', 3), conv('b', 'دو', 2)] });
  await until(async () => (await rows()).length === 2, { what: 'the list' });
  await page.locator('#new-chat').focus();
  assert.equal(await row('دو').locator('.x').isVisible(), false, 'hidden until hover or focus');
  await row('دو').locator('.t').focus();
  assert.equal(await row('دو').locator('.x').isVisible(), true);
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.classList.contains('x')), true, 'reached by Tab');
  await page.keyboard.press('Enter');
  assert.deepEqual(await rows(), ['یک']);
  assert.deepEqual(await calls('history_delete'), [{ id: 'b' }]);
  assert.equal(await isVisible(page, '#undo-toast'), true);
  assert.equal(await page.evaluate(() => document.activeElement.textContent), 'برگرداندن');
  await page.keyboard.press('Enter');
  assert.deepEqual(await rows(), ['یک', 'دو']);
  assert.deepEqual(await calls('history_restore'), [{ id: 'b' }]);
  assert.equal(await isVisible(page, '#undo-toast'), false);

  await press('یک', '.x');
  const shown = Date.now();
  await until(async () => !(await isVisible(page, '#undo-toast')), { timeout: 15000, what: 'the undo to pass' });
  assert.ok(Date.now() - shown >= 7000, 'the undo stays several seconds');
  assert.deepEqual(await rows(), ['دو']);
  assert.deepEqual(await calls('history_restore'), [{ id: 'b' }]);
});

test('one conversation exports as Markdown and all of them as JSON', async () => {
  await openApp({ imported: true, convs: [conv('a', 'یک', 3), conv('b', 'دو', 2)] });
  await until(async () => (await rows()).length === 2, { what: 'the list' });
  await press('دو', '.exp');
  await until(async () => (await text(page, '#toast')) === 'در پوشه‌ی دانلودها ذخیره شد.', { what: 'the toast' });
  await page.locator('#export-json').click();
  await until(async () => (await calls('history_export')).length === 2, { what: 'the second export' });
  assert.deepEqual(await calls('history_export'), [{ id: 'b', format: 'markdown' }, { id: '', format: 'json' }]);
});

test('search finds messages of any conversation, marks the match and opens it there', async () => {
  const long = conv('b', 'دو', 2, [
    { id: 'b-1', role: 'user', content: 'سلام' },
    { id: 'b-2', role: 'assistant', content: 'برنامه‌ی <b>سفر</b> به شیراز' },
  ]);
  await openApp({ imported: true, convs: [conv('a', 'یک', 3), long] });
  await until(async () => (await rows()).length === 2, { what: 'the list' });
  await page.locator('#input').focus();
  await page.keyboard.press('Control+k');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'conv-search');
  await page.keyboard.type('شیراز');
  await until(() => isVisible(page, '#search-results .hit'), { what: 'a result' });
  assert.equal(await isVisible(page, '#conv-list'), false);
  assert.equal(await page.locator('#search-results .hit-snippet').innerHTML(),
    'برنامه‌ی &lt;b&gt;سفر&lt;/b&gt; به <mark>شیراز</mark>');
  await page.locator('#search-results .hit').click();
  await until(async () => (await page.locator('#msgs .msg.found').count()) === 1, { what: 'the message marked' });
  assert.match(await text(page, '#msgs .msg.found'), /شیراز/);
  await page.locator('#conv-search').press('Escape');
  assert.equal(await isVisible(page, '#conv-list'), true);
  await row('یک').locator('.t').focus();
  await page.keyboard.press('Control+f');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'conv-search');
});

test('a streaming reply is written as it grows and ends written whole', async () => {
  await control.config({ chat_piece_ms: 120 });
  await openApp({ imported: true, convs: [] });
  await page.fill('#input', 'سلام');
  await page.press('#input', 'Enter');
  await until(async () => (await calls('history_update')).some((a) => a.message.streaming && a.message.content),
    { timeout: 15000, what: 'a write while it streams' });
  await until(async () => !(await page.locator('#send').evaluate((b) => b.classList.contains('busy'))),
    { timeout: 30000, what: 'the reply to end' });
  const appended = await calls('history_append');
  assert.deepEqual(appended.map((a) => a.message.role), ['user', 'assistant']);
  const stored = (await hostSettings(page)).history.convs[0];
  assert.equal(stored.title, 'سلام');
  assert.equal(stored.messages[1].streaming, undefined);
  assert.match(stored.messages[1].content, /^سلام! .+اگر سؤال دیگری داری، بپرس\.$/s);
  assert.equal(await page.evaluate(() => localStorage.getItem('convs')), null, 'local storage is not written');
});

test('a long conversation draws its last screenful first, then every message above it in order as it is scrolled up', async () => {
  const word = (i) => (i === 5 ? 'کاشان' : 'سفر');
  const messages = Array.from({ length: 300 }, (_, i) => ({
    id: `l-${i}`, role: i % 2 ? 'assistant' : 'user', content: `پیام ${i} درباره‌ی ${word(i)}`,
  }));
  await openApp({ imported: true, convs: [conv('s', 'کوتاه', 3), conv('l', 'بلند', 2, messages)] });
  await until(async () => (await rows()).length === 2, { what: 'the list' });
  // What the first drawing holds, read before anything after it runs.
  const first = await page.evaluate(() => new Promise((resolve) => {
    const list = document.getElementById('msgs');
    new MutationObserver((_, observer) => {
      const texts = [...list.querySelectorAll('.msg-text')].map((el) => el.textContent.trim());
      if (!texts.includes('پیام 299 درباره‌ی سفر')) return;
      observer.disconnect();
      resolve({ texts, full: list.scrollHeight > list.clientHeight, bottom: list.scrollHeight - list.scrollTop - list.clientHeight });
    }).observe(list, { childList: true });
    document.querySelector('#conv-list .conv[data-id="l"] .t').click();
  }));
  assert.ok(first.texts.length < 60, `drew ${first.texts.length} at first`);
  assert.deepEqual(first.texts, messages.slice(-first.texts.length).map((m) => m.content));
  assert.ok(first.full, 'the first drawing fills the list');
  assert.ok(first.bottom < 2, 'shown from its end');

  // What is in memory is drawn above without moving the view from the end.
  await until(async () => (await page.locator('#msgs .msg').count()) === 40, { what: 'the messages read first' });
  const bottom = await page.locator('#msgs').evaluate((l) => l.scrollHeight - l.scrollTop - l.clientHeight);
  assert.ok(bottom < 2, `the view stays at the end while the rest is drawn (${bottom} px above it)`);
  // Scrolled to the top, the ones above are read and drawn, the message at the top staying in place.
  const before = await page.locator('#msgs').evaluate((l) => { l.scrollTop = 0; return l.firstElementChild.getBoundingClientRect().top; });
  await until(async () => (await page.locator('#msgs .msg').count()) > 40, { what: 'the messages above' });
  const moved = await page.locator('#msgs .msg-text', { hasText: 'پیام 260 ' }).evaluate((el) => el.closest('.msg').getBoundingClientRect().top);
  assert.ok(Math.abs(moved - before) < 2, `the view stays where it was (${moved - before} px)`);
  await until(async () => {
    await page.locator('#msgs').evaluate((l) => { l.scrollTop = 0; });
    return (await page.locator('#msgs .msg').count()) === 300;
  }, { what: 'every message' });
  assert.deepEqual(await page.locator('#msgs .msg-text').evaluateAll((all) => all.map((el) => el.textContent.trim())),
    messages.map((m) => m.content));

  // Search opens it at a message far above the first screenful, before the rest is drawn.
  await row('کوتاه').locator('.t').click();
  await page.locator('#conv-search').fill('کاشان');
  await until(() => isVisible(page, '#search-results .hit'), { what: 'a result' });
  await page.locator('#search-results .hit').click();
  await until(async () => (await page.locator('#msgs .msg.found').count()) === 1, { what: 'the message marked' });
  assert.equal((await text(page, '#msgs .msg.found .msg-text')).trim(), 'پیام 5 درباره‌ی کاشان');
  const seen = await page.locator('#msgs .msg.found').evaluate((el) => {
    const r = el.getBoundingClientRect();
    const l = el.parentElement.getBoundingClientRect();
    return r.top >= l.top && r.bottom <= l.bottom;
  });
  assert.ok(seen, 'scrolled into view');
});

test('a long list draws its first rows, and the rest as it is scrolled to its end, in order', async () => {
  const convs = Array.from({ length: 250 }, (_, i) => conv(`c${i}`, `گفتگوی ${i}`, 1000 - i));
  await openApp({ imported: true, convs });
  await until(async () => (await rows()).length > 0, { what: 'the list' });
  const first = (await rows()).length;
  assert.ok(first < 250, `drew ${first} rows at first`);
  await until(async () => {
    await page.locator('#conv-list').evaluate((l) => { l.scrollTop = l.scrollHeight; });
    return (await rows()).length === 250;
  }, { what: 'every row after scrolling' });
  assert.deepEqual(await rows(), convs.map((c) => c.title));
  // Drawn again after a change, the list keeps every row it had: the last one, pinned, goes first.
  await page.evaluate(() => document.querySelector('#conv-list .conv:last-child .pin').click());
  const after = await rows();
  assert.equal(after.length, 250);
  assert.equal(after[0], 'گفتگوی 249');
  assert.equal(await page.evaluate(() => document.activeElement.closest('.conv')?.dataset.id), 'c249');
});

test('the list is read a page at a time as it is scrolled; a search opens a conversation further down', async () => {
  const convs = Array.from({ length: 250 }, (_, i) => conv(`c${i}`, `گفتگوی ${i}`, 1000 - i,
    [{ id: `c${i}-1`, role: 'user', content: i === 230 ? 'سفر به یزد' : `پیام ${i}` }]));
  await openApp({ imported: true, convs });
  await until(async () => (await rows()).length > 0, { what: 'the list' });
  assert.deepEqual(await calls('history_list'), [{ after: '', limit: 100 }]);
  assert.ok((await rows()).length <= 100);

  // A conversation no page read yet opens from its search result and joins the list's end.
  await page.locator('#conv-search').fill('یزد');
  await until(() => isVisible(page, '#search-results .hit'), { what: 'a result' });
  await page.locator('#search-results .hit').click();
  await until(async () => (await page.locator('#msgs .msg.found').count()) === 1, { what: 'the message marked' });
  assert.equal((await text(page, '#msgs .msg.found .msg-text')).trim(), 'سفر به یزد');
  assert.deepEqual((await calls('history_open')).at(-1), { id: 'c230', before: '', from: 'c230-1', limit: 40 });
  await page.locator('#conv-search').press('Escape');

  await until(async () => {
    await page.locator('#conv-list').evaluate((l) => { l.scrollTop = l.scrollHeight; });
    return (await rows()).length === 250;
  }, { what: 'every row after scrolling' });
  assert.deepEqual(await rows(), convs.map((c) => c.title), 'each once, in order');
  assert.deepEqual((await calls('history_list')).map((a) => a.after), ['', 'c99', 'c199']);
  assert.equal(await page.locator('#conv-list .conv.on').getAttribute('data-id'), 'c230');
});

test('a long conversation reads its last messages first and those above only as it is scrolled up', async () => {
  const messages = Array.from({ length: 300 }, (_, i) => ({ id: `l-${i}`, role: i % 2 ? 'assistant' : 'user', content: `پیام ${i}` }));
  await openApp({ imported: true, convs: [conv('s', 'کوتاه', 3), conv('l', 'بلند', 2, messages)] });
  await until(async () => (await rows()).length === 2, { what: 'the list' });
  await row('بلند').locator('.t').click();
  await until(async () => (await page.locator('#msgs .msg').count()) === 40, { what: 'the messages read first' });
  const reads = async () => (await calls('history_open')).filter((a) => a.id === 'l');
  assert.deepEqual(await reads(), [{ id: 'l', before: '', from: '', limit: 40 }], 'its last screenful first, and no more');
  await until(async () => {
    await page.locator('#msgs').evaluate((l) => { l.scrollTop = 0; });
    return (await page.locator('#msgs .msg').count()) === 300;
  }, { what: 'every message' });
  assert.deepEqual((await reads()).slice(1).map((a) => a.before), ['l-260', 'l-60'], 'then the ones above, in pages');
  assert.deepEqual(await page.locator('#msgs .msg-text').evaluateAll((all) => all.map((el) => el.textContent.trim())),
    messages.map((m) => m.content));
});

test('a page of the history that cannot be read later is said in a toast, and what is shown stays', async () => {
  const failing = (command) => page.evaluate(([name, cmd]) => {
    const settings = JSON.parse(sessionStorage.getItem(name));
    settings.fail = { [cmd]: `${cmd}: خواندن تاریخچه نشد` };
    sessionStorage.setItem(name, JSON.stringify(settings));
  }, ['fake-host:settings', command]);
  const cases = [
    { command: 'history_list', list: '#conv-list', count: () => rows().then((r) => r.length), at: (l) => { l.scrollTop = l.scrollHeight; } },
    { command: 'history_open', list: '#msgs', count: () => page.locator('#msgs .msg').count(), at: (l) => { l.scrollTop = 0; } },
  ];
  const messages = Array.from({ length: 300 }, (_, i) => ({ id: `l-${i}`, role: 'user', content: `پیام ${i}` }));
  const convs = [conv('l', 'بلند', 1000, messages),
    ...Array.from({ length: 250 }, (_, i) => conv(`c${i}`, `گفتگوی ${i}`, 999 - i))];
  for (const { command, list, count, at } of cases) {
    await openApp({ imported: true, convs });
    await until(async () => (await page.locator('#msgs .msg').count()) === 40, { what: 'the first conversation' });
    await until(async () => (await rows()).length === 100, { what: 'the list\'s first page drawn' });
    const before = await count();
    await failing(command);
    await until(async () => {
      await page.locator(list).evaluate(at);
      return (await text(page, '#toast')) === `${command}: خواندن تاریخچه نشد`;
    }, { what: `the toast of ${command}` });
    assert.equal(await count(), before, command);
  }
});
