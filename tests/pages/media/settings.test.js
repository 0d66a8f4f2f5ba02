// The settings sheet and the update notice on the real main page against the stand-in service,
// with the host double standing in for the permissions, the browser and relaunching.
import { before, test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { isVisible, text, until, usePageStack } from '../main/harness.js';
import { SHOTS, callsOf, openApp, setHost, stopTime } from './support.js';

const PC_OPEN = 'برای حساب تو باز است. در چت، «کار با کامپیوتر» را بزن و بگو چه کاری انجام بدهم.';
const PC_CLOSED = 'کار با کامپیوتر هنوز در حال آزمایش است و برای حساب تو باز نشده.';

const ctx = usePageStack({ setUp: ({ page }) => page.clock.install() });
let stack;
let page;
let control;
before(async () => ({ stack, page, control } = await ctx.ready));

async function openSheet() {
  await page.click('#settings-btn');
  await until(() => isVisible(page, '#settings'), { what: 'the sheet' });
}

const opened = async () => (await callsOf(page, 'open_url')).map((a) => a.url);
const rows = () => page.locator('#st-perms .perm').evaluateAll((rs) => rs.map((r) => ({
  kind: r.dataset.kind, ok: r.classList.contains('ok'),
  state: r.querySelector('.perm-state').textContent, button: !r.querySelector('button').hidden,
})));

test('the sheet shows the account, computer use and the version; its buttons and closing', async () => {
  await openApp(stack, page, { version: '1.12.3' });
  await openSheet();
  assert.equal(await text(page, '#st-name'), 'کاربر نمونه');
  assert.equal(await text(page, '#st-bal'), '۵۰۰ اعتبار');
  assert.equal(await text(page, '#st-ver'), 'تاروین دسکتاپ ۱.۱۲.۳');
  assert.equal(await text(page, '#st-pc-state'), PC_OPEN);
  assert.equal(await isVisible(page, '#st-perms'), false, 'no permission rows off macOS');
  assert.deepEqual(await callsOf(page, 'perms'), []);
  assert.equal(await text(page, '#st-site'), '127.0.0.1');
  await page.screenshot({ path: join(SHOTS, 'settings.png') });

  await page.click('#st-credits');
  await page.click('#st-site');
  await page.click('#st-download');
  const base = stack.service.url;
  assert.deepEqual(await opened(), [`${base}/app/credits`, `${base}/`, `${base}/download`]);
  assert.equal(await isVisible(page, '#settings'), true);

  await page.click('#st-ver');
  assert.equal(await isVisible(page, '#settings'), true, 'a click inside the box keeps it');
  await page.click('#settings-close');
  assert.equal(await isVisible(page, '#settings'), false);
  await openSheet();
  await page.mouse.click(5, 5);
  assert.equal(await isVisible(page, '#settings'), false, 'the backdrop closes');
  await openSheet();
  await page.keyboard.press('Escape');
  assert.equal(await isVisible(page, '#settings'), false, 'Escape closes');

  await openSheet();
  await page.click('#st-logout');
  assert.equal(await isVisible(page, '#settings'), false);
  await until(() => isVisible(page, '#login'), { what: 'the sign-in page' });
  assert.equal((await callsOf(page, 'key_clear')).length, 1);
});

test('a balance of zero and a missing balance both show zero; no name shows the fallback', async () => {
  await control.credit(0);
  await control.config({ agent_enabled: false });
  await openApp(stack, page);
  await openSheet();
  assert.equal(await text(page, '#st-bal'), '۰ اعتبار');
  assert.equal(await text(page, '#st-pc-state'), PC_CLOSED);
  await page.click('#settings-close');

  await control.fault({ path: '/api/v1/me', body: JSON.stringify({ name: '' }) });
  await openApp(stack, page);
  await openSheet();
  assert.deepEqual([await text(page, '#st-name'), await text(page, '#st-bal')], ['حساب من', '۰ اعتبار']);
  assert.equal(await text(page, '#bal-n'), 'اعتبار: …', 'the side bar shows the missing balance as such');
});

test('on macOS the permission rows follow the host and are painted again after a request', async () => {
  await openApp(stack, page, { platform: 'macos', answers: { perms: { screen: true, accessibility: false } } });
  await stopTime(page);
  await openSheet();
  assert.equal(await isVisible(page, '#st-perms'), true);
  assert.deepEqual(await rows(), [
    { kind: 'screen', ok: true, state: '✓ داده شد', button: false },
    { kind: 'accessibility', ok: false, state: 'هنوز داده نشده', button: true },
  ]);
  await page.screenshot({ path: join(SHOTS, 'settings-macos.png') });

  await setHost(page, { answers: { perms: { screen: true, accessibility: true } } });
  await page.click('.perm[data-kind="accessibility"] button');
  await until(async () => (await callsOf(page, 'request_perm')).length === 1, { what: 'the request' });
  assert.deepEqual(await callsOf(page, 'request_perm'), [{ kind: 'accessibility' }]);
  await page.clock.runFor(1499);
  assert.equal((await rows())[1].ok, false, 'not before 1500 ms');
  await page.clock.runFor(1);
  await until(async () => (await rows())[1].ok, { what: 'the rows painted again' });

  // Coming back to the window paints them again, as a permission may have changed meanwhile.
  await setHost(page, { answers: { perms: { screen: false, accessibility: true } } });
  await page.evaluate(() => window.dispatchEvent(new Event('focus')));
  await until(async () => !(await rows())[0].ok, { what: 'the rows after focus' });
  assert.deepEqual((await rows())[0], { kind: 'screen', ok: false, state: 'هنوز داده نشده', button: true });

  // A request that fails is painted again all the same; a host that cannot tell counts as granted.
  await setHost(page, { fail: { request_perm: 'نشد', perms: 'نمی‌دانم' } });
  await page.click('.perm[data-kind="screen"] button');
  await until(async () => (await callsOf(page, 'request_perm')).length === 2, { what: 'the second request' });
  await page.clock.runFor(1500);
  await until(async () => (await rows()).every((r) => r.ok && !r.button), { what: 'both granted' });

  await page.click('#st-relaunch');
  assert.equal((await callsOf(page, 'relaunch')).length, 1);
});

test('on macOS without computer use the sheet has no permission rows', async () => {
  await control.config({ agent_enabled: false });
  await openApp(stack, page, { platform: 'macos' });
  await openSheet();
  assert.equal(await isVisible(page, '#st-perms'), false);
  assert.equal(await text(page, '#st-pc-state'), PC_CLOSED);
  assert.deepEqual(await callsOf(page, 'perms'), []);
});

test('the update notice shows for a newer version only and opens the download page', async () => {
  await control.config({ latest_version: '0.4.1' });
  await openApp(stack, page);
  assert.equal(await isVisible(page, '#update'), true);
  const [ask] = await control.log({ path: '/api/v1/desktop/version' });
  assert.equal(ask.headers.authorization, undefined, 'asked without the key');
  await page.click('#update');
  assert.deepEqual(await opened(), [`${stack.service.url}/download`]);
  await page.screenshot({ path: join(SHOTS, 'update-notice.png') });

  await control.config({ latest_version: '0.4.0' });
  await openApp(stack, page);
  assert.equal(await isVisible(page, '#update'), false, 'the same version');

  await control.config({ latest_version: '0.10.0' });
  await openApp(stack, page, { version: '0.9.9' });
  assert.equal(await isVisible(page, '#update'), true, 'compared as numbers');

  await control.fault({ path: '/api/v1/desktop/version', status: 500 });
  await openApp(stack, page);
  assert.equal(await isVisible(page, '#update'), false, 'a failed check shows nothing');
});
