// Replies drawn from markdown on the real main page, served with the app's security policy:
// the direction of each block, tables, links through the host, highlighted code with its copy
// button, formulas, hostile markup left inert, and a streamed reply drawn as it is stored.
import { test, before, after, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { newAppPage, openStack, text, until } from './harness.js';
import { openWithHost, hostCalls } from '../../support/fake-host.js';

const TITLE = 'Hello! Can you fix my Python code? مرسی!';
const HOSTILE = '<img src=x onerror="window.__pwned=1"><script>window.__pwned=1</script>'
  + '<iframe src="javascript:window.__pwned=1"></iframe>';
const UNSAFE_LINKS = '[a](javascript:window.__pwned=1) <a href="javascript:window.__pwned=1">b</a> '
  + '[c](JaVaScRiPt:window.__pwned=1) [d](data:text/html,x) [e](/index.html) [f](#top)';

// Each reply is one case; the conversation holds them all.
const REPLIES = {
  mixed: TITLE,
  persian: 'این فایل را با Python اجرا کن و نتیجه را ببین.',
  codeInPersian: 'برای نصب این را بزن:\n\n```bash\nnpm install # نصب\n```\n\nو تمام.',
  blocks: '## Title in English\n\n- first item\n- مورد دوم\n\n> نقل قول با word\n\n| Name | نام |\n|---|---|\n| Ali | علی |',
  table: '| ستون | Column |\n|---|---|\n| یک | one |\n| دو | two |',
  link: 'ببین: [صفحه‌ی راهنما](https://example.com/help?a=1&b=2) و www.example.org',
  code: '```Python\ndef f(x):\n    return "<b>" if x else None\n```',
  formula: 'مساحت دایره $\\pi r^2$ است و\n\n$$\\frac{a}{b}$$',
  hostile: HOSTILE,
  unsafeLinks: UNSAFE_LINKS,
  persianCode: 'کد: `سلام دنیا` و `hello`',
};
const NAMES = Object.keys(REPLIES);

let stack;
let page;
let control;

const reply = (name) => page.locator('.msg.assistant .msg-text').nth(NAMES.indexOf(name));

async function openConversation() {
  const messages = NAMES.flatMap((name) => [{ role: 'user', content: name }, { role: 'assistant', content: REPLIES[name] }]);
  messages[0].content = TITLE;
  await openWithHost(page, `${stack.ui.url}/index.html`, { key: stack.service.key },
    { storage: { convs: [{ id: 'c1', title: TITLE, model: 'tarvin-chat', messages }] } });
  await until(() => page.locator('.msg.assistant').count().then((n) => n === NAMES.length),
    { what: 'the stored replies' });
}

before(async () => {
  ({ stack, control } = await openStack({ page: false, policy: true }));
  page = await newAppPage(stack.browser);
  await page.addInitScript(() => {
    window.__violations = [];
    document.addEventListener('securitypolicyviolation', (e) => window.__violations.push(e.violatedDirective));
  });
  await page.context().grantPermissions(['clipboard-read', 'clipboard-write'], { origin: stack.ui.url });
  await openConversation();
});

after(() => stack?.close());

afterEach(async () => {
  assert.deepEqual(page.errors.splice(0), [], 'no uncaught errors in the page');
  assert.deepEqual(await page.evaluate(() => window.__violations), [], 'nothing the security policy refuses');
});

// The direction the browser gives each element `selector` finds in the reply.
const directions = (name, selector) => reply(name).locator(selector)
  .evaluateAll((els) => els.map((el) => getComputedStyle(el).direction));

test('each block takes the direction of its own first strong letter; code is left-to-right and isolated', async (t) => {
  const cases = [
    ['the mixed sentence', 'mixed', ':scope, p', ['ltr', 'ltr']],
    ['a Persian paragraph with an English word', 'persian', ':scope, p', ['rtl', 'rtl']],
    ['a code block inside Persian', 'codeInPersian', ':scope, p, pre, pre code', ['rtl', 'rtl', 'ltr', 'ltr', 'rtl']],
    ['a heading, list items, a quote and table cells', 'blocks', 'h2, li, blockquote, th, td',
      ['ltr', 'ltr', 'rtl', 'rtl', 'ltr', 'rtl', 'ltr', 'rtl']],
    ['inline code in Persian', 'persianCode', 'p, code', ['rtl', 'ltr', 'ltr']],
  ];
  for (const [name, reply, selector, want] of cases) {
    await t.test(name, async () => assert.deepEqual(await directions(reply, selector), want));
  }
  assert.deepEqual(await reply('codeInPersian').locator('pre, code')
    .evaluateAll((els) => els.map((el) => getComputedStyle(el).unicodeBidi)), ['isolate', 'isolate']);
  assert.equal(await page.locator('.msg.user .msg-text').first()
    .evaluate((el) => getComputedStyle(el).direction), 'ltr', 'the person\'s English message');
  assert.equal(await page.evaluate(() => getComputedStyle(document.documentElement).direction), 'rtl');
});

// Where the first characters of `text` start in the element, in page pixels from its left.
const startOf = (locator, text) => locator.evaluate((el, wanted) => {
  const walker = document.createTreeWalker(el, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const at = node.data.indexOf(wanted);
    if (at < 0) continue;
    const range = document.createRange();
    range.setStart(node, at);
    range.setEnd(node, at + wanted.length);
    const box = range.getBoundingClientRect();
    return { left: box.left - el.getBoundingClientRect().left, right: el.getBoundingClientRect().right - box.right };
  }
  return null;
}, text);

test('the mixed sentence reads from its start: «Hello» first at the left, «?» after «code»', async () => {
  const p = reply('mixed').locator('p');
  const hello = await startOf(p, 'Hello');
  assert.ok(hello.left < 2, `Hello starts at the left edge (${hello.left}px)`);
  assert.ok((await startOf(p, '?')).left > (await startOf(p, 'code')).left);
  const persian = await startOf(reply('persian').locator('p'), 'این');
  assert.ok(persian.right < 2, `a Persian paragraph starts at the right edge (${persian.right}px)`);
});

test('an English conversation title is cut at its end and keeps «Hello»', async () => {
  const title = page.locator('#conv-list .conv .t').first();
  assert.equal(await title.evaluate((el) => getComputedStyle(el).direction), 'ltr');
  const { cut, width } = await title.evaluate((el) => ({ cut: el.scrollWidth > el.clientWidth, width: el.clientWidth }));
  assert.ok(cut, 'the title is long enough to be cut');
  const hello = await startOf(title, 'Hello');
  assert.ok(hello.left >= 0 && hello.left < width / 2, `«Hello» shows at the title's start (${hello.left}px)`);
});

test('markdown cases: each draws what it should and nothing else', async (t) => {
  const cases = [
    ['a table', 'table', 'table th, table td', ['ستون', 'Column', 'یک', 'one', 'دو', 'two']],
    ['links', 'link', 'a[href]', ['صفحه‌ی راهنما', 'www.example.org']],
    ['code with its language label, highlighted', 'code', '.code-lang, .hljs-keyword, .hljs-string',
      ['Python', 'def', 'return', '"<b>"', 'if', 'else']],
    ['formulas by KaTeX, inline and shown apart', 'formula', '.math .katex annotation', ['\\pi r^2', '\\frac{a}{b}']],
    ['hostile HTML is text', 'hostile', 'img, script, iframe, p', [HOSTILE]],
    ['links of unsafe schemes and addresses in the app are not links', 'unsafeLinks', 'a[href]', []],
  ];
  for (const [name, replyName, selector, want] of cases) {
    await t.test(name, async () => {
      const texts = () => reply(replyName).locator(selector).allTextContents();
      await until(async () => JSON.stringify(await texts()) === JSON.stringify(want),
        { what: `${name}: ${JSON.stringify(want)}, now ${JSON.stringify(await texts())}` });
    });
  }
  assert.equal(await page.locator('.msg-text a[href]').evaluateAll((as) => as.map((a) => a.href).join(' ')),
    'https://example.com/help?a=1&b=2 http://www.example.org/');
  const display = reply('formula').locator('div.math .katex-display');
  assert.equal(await display.count(), 1, 'the $$ formula stands apart');
  await until(() => page.evaluate(() => [...document.fonts].some((f) => f.family === 'KaTeX_Main' && f.status === 'loaded')),
    { what: 'the KaTeX fonts from the app' });
});

test('no reply link leads the view anywhere: web links go to the host\'s opener, the rest do nothing', async () => {
  const url = page.url();
  const before = (await hostCalls(page)).length;
  for (const link of await page.locator('.msg-text a').all()) await link.click();
  await reply('link').locator('a').first().click({ button: 'middle' });
  const opened = (await hostCalls(page)).slice(before).filter((c) => c.command === 'open_link').map((c) => c.args.url);
  assert.deepEqual(opened, ['https://example.com/help?a=1&b=2', 'http://www.example.org/']);
  assert.equal(page.url(), url);
  assert.equal(page.context().pages().length, 1, 'no other window');
  assert.equal(await page.evaluate(() => window.__pwned), undefined);
});

test('a link the host cannot open says so', async () => {
  await openWithHost(page, `${stack.ui.url}/index.html`, { key: stack.service.key, fail: { open_link: 'آدرس مجاز نیست' } },
    { keepStorage: true });
  await until(() => page.locator('.msg.assistant').count().then((n) => n === NAMES.length), { what: 'the replies' });
  await reply('link').locator('a').first().click();
  await until(async () => (await text(page, '#toast')) === 'مرورگر باز نشد: آدرس مجاز نیست', { what: 'the toast' });
  await openConversation();
});

test('a code block\'s button copies its code and says so for a moment', async () => {
  const button = reply('codeInPersian').locator('.code-copy');
  assert.equal(await button.textContent(), 'کپی');
  await button.click();
  await until(async () => (await button.textContent()) === 'کپی شد', { what: 'the confirmation' });
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), 'npm install # نصب\n');
  await until(async () => (await button.textContent()) === 'کپی', { what: 'the label back', timeout: 5000 });
});

test('drawing a changed reply again keeps the blocks that did not change, and draws what a fresh drawing does', async () => {
  const steps = await page.evaluate(async () => {
    const { renderMarkdown } = await import('/js/markdown-view.js');
    const el = document.createElement('div');
    const fresh = document.createElement('div');
    document.body.append(el, fresh);
    const step = (text) => {
      const pre = el.querySelector('pre');
      renderMarkdown(el, text);
      renderMarkdown(fresh, text);
      const same = el.innerHTML === fresh.innerHTML;
      fresh.replaceChildren();
      return { kept: !!pre && el.querySelector('pre') === pre, same };
    };
    const out = [step('یک\n\n```\nx\n```\n\nدو'), step('یک\n\n```\nx\n```\n\nدو سه\n\n- چهار')];
    el.append('someone else wrote here');
    out.push(step('یک\n\n```\nx\n```\n\nدو سه'), step('یک\n\n```\ny\n```'), step('یک'));
    el.remove();
    fresh.remove();
    return out;
  });
  assert.deepEqual(steps, [{ kept: false, same: true }, { kept: true, same: true }, { kept: false, same: true },
    { kept: false, same: true }, { kept: false, same: true }]);
});

// The fonts the browser drew a node's text with: family name -> glyphs drawn.
async function fontsOf(locator) {
  const cdp = await page.context().newCDPSession(page);
  try {
    await cdp.send('DOM.enable');
    await cdp.send('CSS.enable');
    const marker = `font-probe-${Math.random().toString(36).slice(2)}`;
    await locator.evaluate((el, m) => el.setAttribute('data-probe', m), marker);
    const { root } = await cdp.send('DOM.getDocument', { depth: -1 });
    const { nodeId } = await cdp.send('DOM.querySelector', { nodeId: root.nodeId, selector: `[data-probe="${marker}"]` });
    const { fonts } = await cdp.send('CSS.getPlatformFontsForNode', { nodeId });
    return Object.fromEntries(fonts.map((f) => [f.familyName, f.glyphCount]));
  } finally {
    await cdp.detach();
  }
}

test('Persian in code is drawn with the Persian face, the rest with the monospace one', async () => {
  await page.evaluate(() => document.fonts.ready);
  const [persian, latin] = await Promise.all([0, 1].map((i) => fontsOf(reply('persianCode').locator('code').nth(i))));
  assert.ok(persian.Vazirmatn >= 6, `the letters of «سلام دنیا» in Vazirmatn: ${JSON.stringify(persian)}`);
  assert.ok(Object.values(persian).reduce((a, b) => a + b) - persian.Vazirmatn <= 1, 'at most the space in another face');
  assert.equal(latin.Vazirmatn, undefined, `hello in ${JSON.stringify(latin)}`);
  assert.equal(Object.values(latin).reduce((a, b) => a + b), 5);
});

test('a streamed reply is drawn as the same reply read back from storage', async () => {
  await control.config({ chat_piece_ms: 2 });
  await page.click('#new-chat');
  await page.fill('#input', 'یک نمونه کد بده');
  await page.press('#input', 'Enter');
  await until(async () => (await page.getAttribute('#send', 'title')) === 'فرستادن'
    && (await page.locator('.msg.assistant .hljs-keyword').count()) > 0, { what: 'the streamed, highlighted reply' });
  const streamed = await page.locator('.msg.assistant .msg-text').innerHTML();
  await openWithHost(page, `${stack.ui.url}/index.html`, { key: stack.service.key }, { keepStorage: true });
  await until(async () => (await page.locator('.msg.assistant .hljs-keyword').count()) > 0, { what: 'the stored reply' });
  assert.equal(await page.locator('.msg.assistant .msg-text').innerHTML(), streamed);
});
