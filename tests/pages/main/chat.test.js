// The chat on the real main page against the stand-in service: streamed replies, cancel,
// failures, the stored conversations and the composer's keys.
import { test, before } from 'node:test';
import assert from 'node:assert/strict';
import { isVisible, newAppPage, text, until } from './harness.js';
import { useChatPage } from './chat-page.js';
import { openWithHost, hostCalls } from '../../support/fake-host.js';

const REPLY_END = 'اگر سؤال دیگری داری، بپرس.';
const NO_CREDIT = 'اعتبار کافی نیست؛ از پایین کنار، «خرید اعتبار» را بزن.';
const NOT_KEPT = 'جا برای نگه داشتن گفتگوها نماند؛ گفتگوهای تازه فقط تا بستن برنامه می‌مانند.';
const INTERRUPTED = '⚠️ پاسخ نیمه‌کاره ماند.';

// Replies come quickly unless a test wants to see them arrive.
const ctx = useChatPage();
let stack;
let page;
let home;
let control;

before(async () => ({ stack, page, control, home } = await ctx.ready));

async function openApp(options) {
  await openWithHost(page, home, { key: stack.service.key }, options);
  await until(async () => (await page.locator('#chat-model option').count()) > 0,
    { what: 'the app with its models' });
}

const replyText = () => text(page, '.msg.assistant >> nth=-1 >> .msg-text');
const stored = () => page.evaluate(() => JSON.parse(localStorage.getItem('convs')));
const chatRequests = () => control.log({ path: '/api/v1/chat/completions', method: 'POST' });

async function sendText(message) {
  await page.fill('#input', message);
  await page.press('#input', 'Enter');
}

test('a reply streams in, is drawn as markdown and the conversation is kept', async () => {
  await control.config({ chat_piece_ms: 15 });
  await openApp();
  assert.deepEqual(await page.locator('#chat-model option').evaluateAll((os) => os.map((o) => o.value)),
    ['tarvin-chat', 'tarvin-chat-pro', 'tarvin-chat-mini'], 'default first, then by Persian order');
  await page.selectOption('#chat-model', 'tarvin-chat-pro');
  await sendText('  یک فهرست کوتاه بده  ');
  assert.equal(await page.inputValue('#input'), '');
  await until(async () => {
    const t = await replyText();
    return t.length > 0 && !t.includes(REPLY_END);
  }, { what: 'a partly streamed reply' });
  assert.equal(await page.getAttribute('#send', 'title'), 'توقف');
  await until(async () => (await replyText()).includes(REPLY_END), { what: 'the whole reply' });
  await until(async () => (await page.getAttribute('#send', 'title')) === 'فرستادن', { what: 'the idle send button' });

  const reply = page.locator('.msg.assistant .msg-text');
  assert.equal(await reply.locator('ul > li').count(), 3);
  assert.match(await reply.locator('pre > code').innerText(), /console\.log\(salam\);/);
  assert.equal(await text(page, '.msg.user .msg-text'), 'یک فهرست کوتاه بده');

  const [request] = await chatRequests();
  assert.deepEqual(request.body, {
    model: 'tarvin-chat-pro', messages: [{ role: 'user', content: 'یک فهرست کوتاه بده' }], stream: true,
  });
  assert.equal(request.headers.accept, 'text/event-stream');
  assert.equal(request.headers.authorization, `Bearer ${stack.service.key}`);

  const convs = await stored();
  assert.equal(convs.length, 1);
  assert.equal(convs[0].title, 'یک فهرست کوتاه بده');
  assert.equal(convs[0].model, 'tarvin-chat-pro');
  assert.equal(convs[0].messages[1].role, 'assistant');
  assert.ok(convs[0].messages[1].content.endsWith(REPLY_END));
  assert.equal(await page.evaluate(() => JSON.parse(localStorage.getItem('m-chat'))), 'tarvin-chat-pro');
  assert.equal(await text(page, '#conv-list .conv.on .t'), 'یک فهرست کوتاه بده');
  await until(async () => (await text(page, '#bal-n')) === 'اعتبار: ۴۹۸', { what: 'the balance refreshed' });
});

test('the conversations and the chosen model survive a reload', async () => {
  await openApp();
  await sendText('اولی');
  await until(async () => (await replyText()).includes(REPLY_END), { what: 'the first reply' });
  await page.click('#new-chat');
  assert.equal(await isVisible(page, '#hello'), true);
  await sendText('دومی');
  await until(async () => (await replyText()).includes(REPLY_END), { what: 'the second reply' });

  await page.selectOption('#chat-model', 'tarvin-chat-mini');
  await openApp({ keepStorage: true });
  assert.deepEqual(await page.locator('#conv-list .conv .t').allInnerTexts(), ['دومی', 'اولی']);
  assert.equal(await text(page, '#conv-list .conv.on .t'), 'دومی', 'the first conversation opens');
  assert.equal(await text(page, '.msg.user .msg-text'), 'دومی');
  assert.equal(await page.inputValue('#chat-model'), 'tarvin-chat-mini');

  await page.click('#conv-list .conv >> nth=1');
  assert.equal(await text(page, '.msg.user .msg-text'), 'اولی');
  assert.deepEqual(await page.locator('#conv-list .conv .t').allInnerTexts(), ['دومی', 'اولی'],
    'opening does not reorder');

  await page.hover('#conv-list .conv >> nth=1');
  await page.click('#conv-list .conv >> nth=1 >> .x');
  assert.deepEqual(await page.locator('#conv-list .conv .t').allInnerTexts(), ['دومی']);
  assert.equal(await isVisible(page, '#hello'), true, 'deleting the shown one shows a fresh one');
  assert.deepEqual((await stored()).map((c) => c.title), ['دومی']);
});

test('cancel keeps the text received so far', async () => {
  await control.config({ chat_piece_ms: 80 });
  await openApp();
  await sendText('آهسته بگو');
  await until(async () => (await replyText()).length > 8, { what: 'some text' });
  await page.click('#send');
  await until(async () => (await page.getAttribute('#send', 'title')) === 'فرستادن', { what: 'the idle send button' });
  const kept = (await stored())[0].messages[1].content;
  assert.ok(kept.length > 0 && !kept.includes(REPLY_END), 'part of the reply, not all of it');
  assert.ok(!kept.includes('⚠️'), 'a cancel adds no notice');
  assert.equal(await page.locator('.msg.assistant .msg-text p').first().innerText(),
    kept.split('\n')[0].trim());
});

test('a reply cancelled before any text reads "…"', async () => {
  await control.fault({ path: '/api/v1/chat/completions', delay_ms: 5000 });
  await openApp();
  await sendText('صبر کن');
  await until(() => isVisible(page, '.msg.assistant .typing'), { what: 'the typing dots' });
  await page.click('#send');
  await until(async () => (await replyText()) === '…', { what: 'the empty reply' });
});

// A failure has a look of its own under the reply: an icon of the page's set (no emoji, which
// needs a font that may be missing), its text, and a retry; it is stored apart from the text.
const failure = () => page.locator('.msg.assistant >> nth=-1 >> .msg-error');

test('a 402 shows the failure under the reply and the credit toast', async () => {
  await control.credit(0);
  await openApp();
  await sendText('سلام');
  await until(() => isVisible(page, '#toast'), { what: 'the toast' });
  assert.equal(await text(page, '#toast'), NO_CREDIT);
  assert.equal(await failure().locator('.msg-error-text').innerText(), 'اعتبار کافی نیست.');
  assert.equal(await failure().locator(':scope > svg.i').count(), 1);
  assert.equal(await failure().locator('[data-act="retry"]').count(), 1);
  assert.equal(await replyText(), '', 'no text came');
  assert.doesNotMatch(await text(page, '.msg.assistant >> nth=-1'), /⚠️/);
  assert.deepEqual((await stored())[0].messages[1], { role: 'assistant', content: '', error: 'اعتبار کافی نیست.' });
});

test('an error inside the stream is shown after the text that came', async () => {
  await control.fault({ path: '/api/v1/chat/completions', stream: { after: 5, error: 'مدل از کار افتاد.' } });
  await openApp();
  await sendText('سلام');
  await until(async () => (await failure().count()) === 1, { what: 'the failure' });
  assert.equal(await failure().locator('.msg-error-text').innerText(), 'مدل از کار افتاد.');
  const reply = (await stored())[0].messages[1];
  assert.match(reply.content, /^سلام! .+$/s);
  assert.equal(reply.error, 'مدل از کار افتاد.');
  assert.match(await replyText(), /^سلام! /);
  assert.equal(await isVisible(page, '#toast'), false);
});

test('the request carries the last 24 chat messages and no task entries', async () => {
  const messages = [];
  for (let i = 0; i < 30; i++) {
    messages.push({ role: i % 2 ? 'assistant' : 'user', content: `پیام ${i}` });
    if (i === 27) {
      messages.push({ kind: 'task', tid: 't1', goal: 'پیام 26', state: 'done', steps: ['x'], summary: 'تمام' });
    }
  }
  await openApp({ storage: { convs: [{ id: 'c1', title: 'قدیمی', model: 'tarvin-chat', messages }] } });
  await sendText('تازه');
  await until(async () => (await replyText()).includes(REPLY_END), { what: 'the reply' });
  const [request] = await chatRequests();
  assert.equal(request.body.messages.length, 24);
  assert.deepEqual(request.body.messages.at(-1), { role: 'user', content: 'تازه' });
  assert.deepEqual(request.body.messages[0], { role: 'assistant', content: 'پیام 7' });
  assert.ok(request.body.messages.every((m) => Object.keys(m).join() === 'role,content'));
});

test('composer keys: Shift+Enter breaks the line, Enter in a composition does not send', async () => {
  await openApp();
  await page.click('#input');
  await page.keyboard.type('یک');
  await page.keyboard.press('Shift+Enter');
  await page.keyboard.type('دو');
  assert.equal(await page.inputValue('#input'), 'یک\nدو');
  const composing = await page.evaluate(() => {
    const e = new KeyboardEvent('keydown', { key: 'Enter', isComposing: true, cancelable: true, bubbles: true });
    document.getElementById('input').dispatchEvent(e);
    return e.defaultPrevented;
  });
  assert.equal(composing, false);
  assert.equal(await page.inputValue('#input'), 'یک\nدو', 'nothing was sent');

  await page.fill('#input', '   ');
  await page.press('#input', 'Enter');
  assert.equal(await page.inputValue('#input'), '   ', 'white space alone sends nothing');

  await page.fill('#input', 'خط\n'.repeat(40));
  const height = await page.evaluate(() => document.getElementById('input').offsetHeight);
  assert.equal(height, 220);
  await page.fill('#input', 'کوتاه');
  assert.ok(await page.evaluate(() => document.getElementById('input').offsetHeight) < 60);
  assert.deepEqual(await chatRequests(), []);
});

test('without computer use: three chat chips; a chip fills the input without sending', async () => {
  await control.config({ agent_enabled: false });
  await openApp();
  await until(async () => (await page.locator('#hello-chips .chip').count()) > 0, { what: 'the chips' });
  assert.equal(await isVisible(page, '#mode'), false);
  assert.deepEqual(await page.locator('#hello-chips .chip').allInnerTexts(), [
    'یک ایمیل رسمی برای عقب انداختن جلسه بنویس', 'این متن را خلاصه کن', 'برای کسب‌و‌کار کوچکم ایده‌ی تبلیغ بده',
  ]);
  await page.click('#hello-chips .chip >> nth=1');
  assert.equal(await page.inputValue('#input'), 'این متن را خلاصه کن');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'input');
  assert.deepEqual(await chatRequests(), []);
  assert.ok(!(await hostCalls(page)).some((c) => c.command === 'agent_start'));
});

test('tabs show one pane; the conversation section only with chat', async () => {
  await openApp();
  for (const name of ['image', 'video', 'gallery', 'chat']) {
    await page.click(`.tab[data-tab="${name}"]`);
    for (const other of ['chat', 'image', 'video', 'gallery']) {
      assert.equal(await isVisible(page, `#pane-${other}`), other === name, `${name}: pane ${other}`);
    }
    assert.equal(await isVisible(page, '#convs'), name === 'chat');
    assert.equal(await text(page, '.tab.on'), await text(page, `.tab[data-tab="${name}"]`));
  }
  assert.equal(await page.evaluate(() => document.activeElement.id), 'input');
  assert.deepEqual(await page.locator('#img-model option').evaluateAll((os) => os.map((o) => o.value)),
    ['tarvin-image', 'tarvin-image-hd']);
});

test('the balance button opens the credits page', async () => {
  await openApp();
  await page.click('#balance');
  await until(async () => (await hostCalls(page)).some((c) => c.command === 'open_url'
    && c.args.url === `${stack.service.url}/app/credits`), { what: 'open_url' });
});

// A feature module of a later part of the page joins through hooks.js alone: this one stands in
// for computer use, registered from main.js the way such modules are.
const FEATURE = `
import { S } from '/js/state.js';
import { show } from '/js/dom.js';
import { onWire, onEnter, onFocus, onModels, onTab, setTaskCard, setTaskStarter } from '/js/hooks.js';
window.seen = [];
onWire(() => seen.push('wire'));
onEnter(async () => {
  S.pcAllowed = true;
  show('mode', true);
  seen.push('load');
});
onModels(() => seen.push('models:' + document.getElementById('vid-model').options.length));
onTab('gallery', () => seen.push('gallery'));
onFocus(() => seen.push('focus'));
setTaskCard((entry) => {
  const card = document.createElement('div');
  card.className = 'task';
  card.dataset.tid = entry.tid;
  card.textContent = entry.goal;
  return card;
});
setTaskStarter((goal) => seen.push('task:' + goal));
`;
const MAIN = "import '/feature.js';\nimport { boot } from './boot.js';\nboot();\n";

test('feature modules join through the hooks: loads, models, tabs, focus, tasks and pc mode', async () => {
  const own = await newAppPage(stack.browser);
  const js = (body) => (route) => route.fulfill({ contentType: 'text/javascript', body });
  await own.route(`${stack.ui.url}/js/main.js`, js(MAIN));
  await own.route(`${stack.ui.url}/feature.js`, js(FEATURE));
  const seen = () => own.evaluate(() => window.seen);
  try {
    const task = { kind: 'task', tid: 'k1', goal: 'ماشین‌حساب', state: 'done', steps: [], summary: '' };
    await openWithHost(own, home, { key: stack.service.key }, { storage: { convs: [{
      id: 'c1', title: 't', messages: [{ role: 'user', content: 'ماشین‌حساب' }, task,
        { role: 'user', content: 'بعدی' }],
    }] } });
    await until(async () => (await seen())?.length === 3, { what: 'the registered load and models' });
    const [wired, ...loaded] = await seen();
    assert.equal(wired, 'wire');
    assert.deepEqual(loaded.sort(), ['load', 'models:2']);
    assert.deepEqual(await own.locator('#msgs > *').evaluateAll((els) => els.map((e) => e.className)),
      ['msg user', 'task', 'msg user'], 'task entries are drawn by the registered card');

    await own.click('#new-chat');
    await until(async () => (await own.locator('#hello-chips .chip').count()) === 5, { what: 'five chips' });
    await own.click('#hello-chips .chip >> nth=3');
    assert.equal(await own.getAttribute('#composer', 'class'), 'composer pc');
    assert.equal(await own.isVisible('#mode-note'), true);
    assert.equal(await own.getAttribute('#input', 'placeholder'), 'بگو روی کامپیوترت چه کاری انجام بدهم…');
    assert.equal(await own.isDisabled('#chat-model'), true);
    await own.press('#input', 'Enter');
    assert.deepEqual((await seen()).at(-1), 'task:ماشین‌حساب را باز کن و ۱۲۳ ضربدر ۴۵ را حساب کن');
    assert.deepEqual(await chatRequests(), []);

    // A running task turns the send button into stop in pc mode only.
    await own.evaluate(() => import('/js/state.js').then(({ S }) => { S.task = { kind: 'task' }; }));
    await own.click('#mode [data-mode="chat"]');
    assert.equal(await own.getAttribute('#send', 'title'), 'فرستادن');
    await own.click('#mode [data-mode="pc"]');
    assert.equal(await own.getAttribute('#send', 'title'), 'توقف');
    await own.click('#send');
    await until(async () => (await hostCalls(own)).some((c) => c.command === 'agent_stop'), { what: 'agent_stop' });

    await own.click('.tab[data-tab="gallery"]');
    await own.evaluate(() => window.dispatchEvent(new Event('focus')));
    assert.deepEqual((await seen()).slice(-2), ['gallery', 'focus']);
    assert.deepEqual(own.errors, []);
  } finally {
    await own.context().close();
  }
});

const rows = () => page.locator('#conv-list .conv .t').allInnerTexts();

test('damaged storage: the app enters and shows every well-formed conversation', async () => {
  await openApp({ storage: {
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
  } });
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
  const [request] = await chatRequests();
  assert.deepEqual(request.body.messages, [{ role: 'user', content: 'سلام' }, { role: 'user', content: 'دوباره' }]);
  assert.deepEqual((await stored()).map((c) => c.id), ['a', 'b'], 'what is stored again is the repaired list');
});

test('a full storage is said once per run, and the conversation goes on in memory', async () => {
  await openApp();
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
