// The host on the real binary: windows, single instance, links, key store, downloads, grants.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { Driver } from './support/webdriver.js';
import { APP, appPids, killApp, launch, mainWindow } from './support/app.js';
import { waitFor } from './support/wait.js';
import { PORT } from './support/standin.js';
import { activeWindow, run, screenSize, windowInfo, windowsWithRole } from './support/x11.js';

const KEY = `tk_live_${'0123456789abcdef'.repeat(2)}01234567`;
let driver;

before(async () => {
  driver = await Driver.start();
  await driver.open(APP);
  await mainWindow();
});

after(async () => {
  await driver.stop();
  await killApp();
});

test('main is centred and visible, the runner window exists hidden', async () => {
  const [main] = windowsWithRole('main');
  const info = windowInfo(main);
  const screen = screenSize();
  assert.equal(info.viewable, true);
  assert.equal(info.width, 1180);
  assert.equal(info.height, 780);
  // Centred on the screen, within the window manager's title bar.
  assert.ok(Math.abs(info.x + info.width / 2 - screen.width / 2) <= 2, `x ${info.x}`);
  assert.ok(Math.abs(info.y + info.height / 2 - screen.height / 2) <= 30, `y ${info.y}`);
  const agents = windowsWithRole('agent');
  assert.equal(agents.length, 1);
  assert.equal(windowInfo(agents[0]).viewable, false);
});

test('the bridge answers the main page, and WebDriver reads it', async () => {
  assert.deepEqual(await driver.invoke('platform_name'), { value: 'linux' });
  assert.deepEqual(await driver.invoke('app_version'), { value: '0.4.0' });
  assert.match(await driver.url(), /^tarvin-app:\/\/app\/index\.html/);
});

test('pages are served with their type and the page security policy; a missing file is 404', async () => {
  const served = await driver.run(`
    const css = await fetch('/app.css');
    const missing = await fetch('/no-such-file.js');
    return {
      type: css.headers.get('content-type'),
      policy: css.headers.get('content-security-policy'),
      rules: document.styleSheets[0]?.cssRules.length ?? 0,
      missing: missing.status,
    };`);
  assert.equal(served.type, 'text/css');
  assert.match(served.policy, /default-src 'self'/);
  assert.ok(served.policy.includes(`connect-src 'self' http://127.0.0.1:${PORT}`), served.policy);
  assert.match(served.policy, /script-src 'self'/);
  assert.ok(served.rules > 0, 'the stylesheet applies');
  assert.equal(served.missing, 404);
});

test('ungranted, unknown and mistyped calls are refused', async () => {
  assert.deepEqual(await driver.invoke('set_mode', { mode: 'bar' }), { error: 'set_mode not allowed on window main' });
  assert.deepEqual(await driver.invoke('report', { detail: {} }), { error: 'report not allowed on window main' });
  assert.deepEqual(await driver.invoke('nope'), { error: 'command nope not found' });
  assert.match((await driver.invoke('open_url', {})).error, /missing required key url/);
});

test('a failed call carries its kind beside its text', async () => {
  assert.deepEqual(await driver.answer('nope'), { error: 'command nope not found', kind: 'invalid' });
  assert.deepEqual(await driver.answer('set_mode', { mode: 'bar' }),
    { error: 'set_mode not allowed on window main', kind: 'refused' });
  assert.deepEqual(await driver.answer('key_set', { key: 'tk_live_short' }), { error: 'کلید نامعتبر است', kind: 'invalid' });
  assert.deepEqual(await driver.answer('open_url', { url: 'file:///etc/passwd' }), { error: 'آدرس مجاز نیست', kind: 'refused' });
});

test('the bridge refuses deep, repeated and oversized messages and goes on answering', async () => {
  const answers = await driver.run(`
    // The host fails a call with {"error": text, "kind": kind}.
    const post = (text) => window.webkit.messageHandlers.tarvin.postMessage(text)
      .then((value) => ({ value }), (e) => ({ error: JSON.parse(e.message).error }));
    const deep = '['.repeat(100000) + ']'.repeat(100000);
    return {
      deep: await post('{"command":"app_version","args":{"x":' + deep + '}}'),
      repeated: await post('{"command":"key_set","args":{"key":"x","key":"y"}}'),
      large: await post('{"command":"app_version","args":{"x":"' + 'a'.repeat(64 * 1024 * 1024) + '"}}'),
      after: await post('{"command":"app_version"}'),
    };`);
  assert.deepEqual(answers, {
    deep: { error: 'malformed call: nested deeper than 64 levels' },
    repeated: { error: 'malformed call: duplicate field `key`' },
    large: { error: 'پیام بزرگ‌تر از ۶۴ مگابایت است و پذیرفته نشد' },
    after: { value: '"0.4.0"' },
  });
});

test('the key round-trips through the Secret Service', async () => {
  assert.deepEqual(await driver.invoke('key_set', { key: KEY }), { value: null });
  assert.deepEqual(await driver.invoke('key_get'), { value: KEY });
  assert.equal(run('secret-tool', ['lookup', 'account', 'api-key']), KEY);
  assert.deepEqual(await driver.invoke('key_set', { key: 'tk_live_short' }), { error: 'کلید نامعتبر است' });
  assert.deepEqual(await driver.invoke('key_get'), { value: KEY });
  assert.deepEqual(await driver.invoke('key_clear'), { value: null });
  assert.deepEqual(await driver.invoke('key_clear'), { value: null });
  assert.deepEqual(await driver.invoke('key_get'), { value: null });
});

// The secrets stored under `attributes`, whichever program stored them.
function secretsWith(...attributes) {
  const out = run('secret-tool', ['search', '--all', '--unlock', ...attributes]);
  return [...out.matchAll(/^secret = (.*)$/gm)].map((m) => m[1]).sort();
}

function storeSecret(value, ...attributes) {
  run('secret-tool', ['store', '--label=another program', ...attributes], { input: value, stdio: ['pipe', 'pipe', 'pipe'] });
}

test('the key store reads and removes only its own item', async () => {
  // Another program's item with the same account, holding a key of the accepted form.
  const FOREIGN = `tk_live_${'f'.repeat(40)}`;
  storeSecret(FOREIGN, 'account', 'api-key');
  try {
    assert.deepEqual(await driver.invoke('key_get'), { value: null });
    assert.deepEqual(await driver.invoke('key_set', { key: KEY }), { value: null });
    assert.deepEqual(await driver.invoke('key_get'), { value: KEY });
    assert.deepEqual(secretsWith('account', 'api-key'), [FOREIGN, KEY].sort(), 'both items, each with its own secret');
    assert.deepEqual(await driver.invoke('key_clear'), { value: null });
    assert.deepEqual(await driver.invoke('key_get'), { value: null });
    assert.equal(run('secret-tool', ['lookup', 'account', 'api-key']), FOREIGN);

    // Our own item holding something that is not a key is not handed out, and stays.
    const ours = ['xdg:schema', 'ai.tarvin.desktop', 'account', 'api-key'];
    storeSecret('not a key', ...ours);
    assert.deepEqual(await driver.invoke('key_get'), { value: null });
    assert.deepEqual(secretsWith(...ours), ['not a key']);
    assert.deepEqual(await driver.invoke('key_clear'), { value: null });
    assert.deepEqual(secretsWith(...ours), []);
    assert.deepEqual(secretsWith('account', 'api-key'), [FOREIGN]);
  } finally {
    run('secret-tool', ['clear', 'account', 'api-key']);
  }
});

test('save_download writes new files into Downloads', async () => {
  const downloads = join(process.env.HOME, 'Downloads');
  const data = Buffer.from('سلام').toString('base64');
  const first = await driver.invoke('save_download', { name: 'a/b:c*.txt', data });
  assert.equal(first.value, join(downloads, 'abc.txt'));
  assert.equal(readFileSync(first.value, 'utf8'), 'سلام');
  const second = await driver.invoke('save_download', { name: 'abc.txt', data });
  assert.equal(second.value, join(downloads, 'abc (2).txt'));
  const bad = await driver.invoke('save_download', { name: 'bad.txt', data: 'TWFueQ' });
  assert.ok(bad.error);
  assert.equal(existsSync(join(downloads, 'bad.txt')), false);
});

test('a second launch and a tarvin link hand over and bring main forward', async () => {
  const [main] = windowsWithRole('main');
  for (const args of [[], ['tarvin://x/y?z=1']]) {
    run('xdotool', ['windowminimize', '--sync', main]);
    await waitFor(() => !windowInfo(main).viewable, { what: 'main minimized', timeout: 30000 });
    const { exited } = launch(args);
    const { code } = await exited;
    assert.equal(code, 0);
    await waitFor(() => appPids().length === 1, { what: 'one copy of the app' });
    await waitFor(() => windowInfo(main).viewable && activeWindow() === main, { what: 'main back in front', timeout: 30000 });
  }
});
