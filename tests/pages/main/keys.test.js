// The keyboard on the real main page: the shortcuts, their sheet, the zoom kept across runs,
// Escape in the composer, the send key, and no shortcut while an input method composes.
import { test, before } from 'node:test';
import assert from 'node:assert/strict';
import { isVisible, text, until } from './harness.js';
import { REPLY_END, openChat, useChatPage } from './chat-page.js';
import { hostCalls, openWithHost } from '../../support/fake-host.js';

const CONV = {
  id: 'c1', title: 'قدیمی', model: 'tarvin-chat',
  messages: [{ role: 'user', content: 'سلام' }, { role: 'assistant', content: '**اول** و `دوم`' }],
};

const ctx = useChatPage({ clipboard: true });
let stack;
let page;
let control;
before(async () => ({ stack, page, control } = await ctx.ready));

const openApp = ({ storage = { convs: [CONV] }, keepStorage = false } = {}) => openChat(ctx, { storage, keepStorage });

const focused = () => page.evaluate(() => document.activeElement?.id || document.activeElement?.className || '');
const zooms = async () => (await hostCalls(page)).filter((c) => c.command === 'set_zoom').map((c) => c.args.percent);
const storedPrefs = () => page.evaluate(() => JSON.parse(localStorage.getItem('prefs')));

// A key as a layout sends it: `code` is the key's place, `key` what it types there.
const press = (init) => page.evaluate((i) => {
  const e = new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...i });
  (document.activeElement ?? document.body).dispatchEvent(e);
  return e.defaultPrevented;
}, init);

test('each shortcut does its work', async (t) => {
  const cases = [
    ['Ctrl+N starts a fresh conversation and goes to the composer', 'Control+KeyN', async () => {
      assert.equal(await isVisible(page, '#hello'), true);
      assert.equal(await page.locator('#conv-list .conv.on').count(), 0);
      assert.equal(await focused(), 'input');
    }],
    ['Ctrl+L goes to the composer from the image maker', 'Control+KeyL', async () => {
      assert.equal(await isVisible(page, '#pane-chat'), true);
      assert.equal(await focused(), 'input');
    }, () => page.click('.tab[data-tab="image"]')],
    ['Ctrl+, opens the settings', 'Control+Comma', async () => {
      await until(() => isVisible(page, '#settings'), { what: 'the settings' });
    }],
    ['Ctrl+Shift+C copies the last reply as Markdown', 'Control+Shift+KeyC', async () => {
      await until(async () => (await page.evaluate(() => navigator.clipboard.readText())) === CONV.messages[1].content,
        { what: 'the copy' });
      assert.equal(await text(page, '#toast'), 'کپی شد');
    }, () => page.evaluate(() => navigator.clipboard.writeText('پیش از این'))],
  ];
  for (const [name, keys, check, setup] of cases) {
    await t.test(name, async () => {
      await openApp();
      await setup?.();
      await page.keyboard.press(keys);
      await check();
    });
  }
});

test('with a Persian layout the keys work by their place; Ctrl+Alt and plain letters do nothing', async (t) => {
  const cases = [
    ['Ctrl and the N key, which types «د»', { code: 'KeyN', key: 'د', ctrlKey: true }, true],
    ['the same with Alt held too', { code: 'KeyN', key: 'د', ctrlKey: true, altKey: true }, false],
    ['the N key alone', { code: 'KeyN', key: 'د' }, false],
  ];
  for (const [name, init, fresh] of cases) {
    await t.test(name, async () => {
      await openApp();
      assert.equal(await press(init), fresh);
      assert.equal(await isVisible(page, '#hello'), fresh);
    });
  }
});

test('no shortcut fires while an input method composes', async (t) => {
  const cases = [
    ['isComposing', { isComposing: true }],
    ['keyCode 229', { keyCode: 229 }],
  ];
  for (const [name, extra] of cases) {
    await t.test(name, async () => {
      await openApp();
      await page.focus('#input');
      for (const init of [{ code: 'KeyN', key: 'n', ctrlKey: true }, { code: 'Equal', key: '=', ctrlKey: true },
        { code: 'Slash', key: '/', ctrlKey: true }, { code: 'Comma', key: ',', ctrlKey: true }]) {
        assert.equal(await press({ ...init, ...extra }), false, JSON.stringify(init));
      }
      assert.equal(await isVisible(page, '#hello'), false);
      assert.equal(await isVisible(page, '#keys'), false);
      assert.equal(await isVisible(page, '#settings'), false);
      assert.deepEqual(await zooms(), []);
    });
  }
});

test('the zoom keys step through the sizes, are kept across runs and work over the sign-in page', async () => {
  await openApp();
  for (const keys of ['Control+Equal', 'Control+Equal', 'Control+Minus', 'Control+Shift+Equal']) {
    await page.keyboard.press(keys);
  }
  assert.deepEqual(await zooms(), [110, 125, 110, 125]);
  assert.equal((await storedPrefs()).zoom, 125);

  await openApp({ keepStorage: true });
  assert.deepEqual(await zooms(), [125], 'the kept zoom is set as the page starts');
  await page.keyboard.press('Control+Digit0');
  assert.deepEqual(await zooms(), [125, 100]);

  await page.evaluate(() => localStorage.setItem('prefs', JSON.stringify({ zoom: 300 })));
  await openWithHost(page, `${stack.ui.url}/index.html`, { key: null }, { keepStorage: true });
  await until(() => isVisible(page, '#login'), { what: 'the sign-in page' });
  await page.keyboard.press('Control+Equal');
  await page.keyboard.press('Control+Minus');
  assert.deepEqual(await zooms(), [300, 250], 'no step past the largest');
});

test('Ctrl+/ opens the list of shortcuts as a modal dialog', async () => {
  await openApp();
  await page.focus('#input');
  await page.keyboard.press('Control+Slash');
  await until(() => isVisible(page, '#keys'), { what: 'the sheet' });
  const box = page.locator('#keys-box');
  assert.equal(await box.getAttribute('role'), 'dialog');
  assert.equal(await box.getAttribute('aria-modal'), 'true');
  assert.equal(await page.locator(`#${await box.getAttribute('aria-labelledby')}`).innerText(), 'میان‌برهای صفحه‌کلید');
  const rows = await page.locator('#keys-list tr').evaluateAll((trs) => trs.map((tr) => tr.cells[0].textContent));
  assert.deepEqual(rows, ['Ctrl+N', 'Ctrl+L', 'Ctrl+K', 'Ctrl+,', 'Ctrl+Shift+C', 'Ctrl+=', 'Ctrl+-', 'Ctrl+0', 'Ctrl+/',
    'Enter', 'Shift+Enter', 'Esc']);
  assert.equal(await focused(), 'keys-close', 'the focus is in the sheet, on its close button');
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.getElementById('keys-box').contains(document.activeElement)), true,
    'Tab stays inside');
  await page.keyboard.press('Control+KeyN');
  assert.equal(await isVisible(page, '#hello'), false, 'shortcuts wait while the sheet is open');
  await page.keyboard.press('Escape');
  assert.equal(await isVisible(page, '#keys'), false);
  assert.equal(await focused(), 'input', 'the focus goes back');

  await page.keyboard.press('Control+Comma');
  await page.click('#st-keys');
  await until(() => isVisible(page, '#keys'), { what: 'the sheet from the settings' });
  await page.keyboard.press('Escape');
  assert.deepEqual([await isVisible(page, '#keys'), await isVisible(page, '#settings')], [false, true]);
});

test('Escape in the composer stops a streaming reply and keeps what came', async () => {
  await control.config({ chat_piece_ms: 80 });
  await openApp({ storage: {} });
  await page.fill('#input', 'آهسته');
  await page.press('#input', 'Enter');
  await until(async () => (await text(page, '.msg.assistant .msg-text')).length > 5, { what: 'some text' });
  await page.fill('#input', 'بعدی');
  await page.press('#input', 'Escape');
  await until(async () => (await page.getAttribute('#send', 'title')) === 'فرستادن', { what: 'the stop' });
  const kept = await page.evaluate(() => JSON.parse(localStorage.getItem('convs'))[0].messages[1].content);
  assert.ok(kept.length > 0 && !kept.includes(REPLY_END));
  assert.equal(await page.inputValue('#input'), 'بعدی', 'what is being written stays');
});

test('with the Ctrl+Enter send key, Enter breaks the line and Ctrl+Enter sends', async () => {
  await openApp({ storage: { prefs: { send: 'ctrl-enter' } } });
  await page.click('#input');
  await page.keyboard.type('یک');
  await page.keyboard.press('Enter');
  await page.keyboard.type('دو');
  assert.equal(await page.inputValue('#input'), 'یک\nدو');
  assert.equal(await page.locator('.msg').count(), 0, 'nothing sent');
  await page.keyboard.press('Control+Enter');
  await until(async () => (await text(page, '.msg.user >> nth=-1 >> .msg-text')) === 'یک\nدو', { what: 'the message sent' });
});
