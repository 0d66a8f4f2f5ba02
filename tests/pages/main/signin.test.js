// The main window's start-up and sign-in through the browser, on the real page against the
// stand-in service, with a double of the host bridge. The page's timers run on Playwright's
// clock, so the 1500 ms claim rhythm and the 10-minute deadline take no real time.
import { test, before } from 'node:test';
import assert from 'node:assert/strict';
import { isVisible, stopTime, text, until, usePageStack } from './harness.js';
import { openWithHost, hostCalls, hostSettings } from '../../support/fake-host.js';

const TIMED_OUT = 'ورود کامل نشد؛ دوباره «ورود با حساب تاروین» را بزن.';
const KEY_NOT_KEPT = 'کلید حساب در این کامپیوتر نگه داشته نشد؛ دفعه‌ی بعد باید دوباره وارد شوی.';

// The page begins the wait before its next claim only once the last claim's answer is in, which
// on a busy machine may come after the test has moved the clock: the page notes, in order, when
// a claim goes out and when a claim wait (a 1500 ms timer) begins.
const ctx = usePageStack({
  async setUp({ page }) {
    await page.clock.install();
    await page.addInitScript(() => {
      const [fetch, setTimeout] = [window.fetch, window.setTimeout];
      Object.assign(window, { __seq: 0, __claimAt: 0, __waitAt: 0 });
      window.fetch = function claimNoted(input, init) {
        if (String(input?.url ?? input).includes('/desktop/claim')) window.__claimAt = ++window.__seq;
        return fetch.call(this, input, init);
      };
      window.setTimeout = function waitNoted(fn, ms, ...rest) {
        if (ms === 1500) window.__waitAt = ++window.__seq;
        return setTimeout.call(this, fn, ms, ...rest);
      };
    });
  },
});
let stack;
let page;
let browserPage;
let home;
let control;

before(async () => {
  ({ stack, page, control, home } = await ctx.ready);
  browserPage = await page.context().newPage();
});

const claims = async () => (await control.log({ path: '/api/v1/desktop/claim', method: 'POST' }))
  .map((e) => e.body.state);

const openUrls = async () => (await hostCalls(page))
  .filter((c) => c.command === 'open_url').map((c) => c.args.url);

async function showSignIn(settings = {}) {
  await openWithHost(page, home, settings);
  await until(() => isVisible(page, '#login-btn'), { what: 'the sign-in button' });
  await stopTime(page);
}

// Presses the sign-in button and answers the state that went into the browser's address.
async function pressSignIn() {
  const before = (await openUrls()).length;
  await page.click('#login-btn');
  const url = await until(async () => (await openUrls())[before], { what: 'open_url' });
  return new URL(url).searchParams.get('state');
}

const waiting = () => until(() => page.evaluate(() => window.__waitAt > window.__claimAt),
  { what: 'the wait before the next claim' });

// Moves the page's clock over one claim wait and waits for the claim to reach the service.
async function nextClaim() {
  const count = (await claims()).length;
  await waiting();
  await page.clock.runFor(1500);
  return until(async () => (await claims())[count], { what: 'a claim' });
}

test('without a stored key the sign-in page shows and nothing goes to the service', async () => {
  await control.clearLog();
  await showSignIn();
  assert.equal(await isVisible(page, '#app'), false);
  assert.equal(await isVisible(page, '#login-wait'), false);
  assert.equal(await isVisible(page, '#login-err'), false);
  assert.equal(await page.title(), 'تاروین');
  assert.equal(await page.getAttribute('html', 'lang'), 'fa');
  assert.equal(await page.getAttribute('html', 'dir'), 'rtl');
  assert.deepEqual((await hostCalls(page)).map((c) => c.command),
    ['platform_name', 'app_version', 'key_get']);
  assert.equal(await page.evaluate(() => document.body.classList.contains('macos')), false);
  assert.equal(await page.locator('#login svg.i').count(), 2, 'icons are drawn (sign-in and retry)');
  assert.deepEqual(await control.log(), []);
});

test('sign-in: the code matches the browser page, the claimed key is stored and the app opens', async () => {
  await control.config({ agent_enabled: false });
  await showSignIn();
  const state = await pressSignIn();
  assert.match(state, /^[0-9a-f]{64}$/);
  assert.equal((await openUrls())[0], `${stack.service.url}/connect/desktop?state=${state}`);
  assert.equal(await isVisible(page, '#login-wait'), true);
  assert.equal(await isVisible(page, '#login-btn'), false);
  const code = await until(() => text(page, '#login-code'), { what: 'the code' });
  assert.equal(await isVisible(page, '#login-code-row'), true);

  await browserPage.goto((await openUrls())[0]);
  assert.equal(await text(browserPage, '#code'), code);

  assert.equal(await nextClaim(), state, 'the first claim goes out after 1500 ms');
  assert.equal(await isVisible(page, '#login-err'), false, 'a 404 is not shown');
  await browserPage.click('#connect');
  await nextClaim();
  await until(() => isVisible(page, '#app'), { what: 'the app' });
  assert.equal(await isVisible(page, '#login'), false);

  const key = (await hostSettings(page)).key;
  assert.match(key, /^tk_live_[0-9a-f]{40}$/);
  assert.ok((await hostCalls(page)).some((c) => c.command === 'key_set' && c.args.key === key));
  const me = await control.log({ path: '/api/v1/me' });
  assert.equal(me.at(-1).headers.authorization, `Bearer ${key}`);
  assert.equal(await text(page, '#who-name'), 'کاربر نمونه');
  assert.equal(await text(page, '#bal-n'), 'اعتبار: ۵۰۰');
  assert.equal(await text(page, '#hello-title'), 'سلام کاربر؛ چه کاری از دستم برمی‌آید؟');
  await until(async () => (await page.locator('#hello-chips .chip').count()) === 3,
    { what: 'the three chat chips' });
  assert.equal(await isVisible(page, '#mode'), false, 'computer use is not offered to this account');
});

test('cancel, then sign in again: only the new state is claimed', async () => {
  await showSignIn();
  const first = await pressSignIn();
  await page.click('#login-cancel');
  assert.equal(await isVisible(page, '#login-btn'), true);
  assert.equal(await isVisible(page, '#login-wait'), false);
  const second = await pressSignIn();
  assert.notEqual(second, first);
  assert.equal(await nextClaim(), second);
  assert.equal(await nextClaim(), second);
  assert.deepEqual(await claims(), [second, second], 'the cancelled wait claims nothing');
  await control.confirmSignin(second);
  await nextClaim();
  await until(() => isVisible(page, '#app'), { what: 'the app' });
});

test('a claim error is shown while the wait goes on', async () => {
  await showSignIn();
  const state = await pressSignIn();
  await control.fault({ path: '/api/v1/desktop/claim', status: 500, error: 'سرویس ورود موقتاً در دسترس نیست.' });
  await nextClaim();
  await until(async () => (await text(page, '#login-err')) === 'سرویس ورود موقتاً در دسترس نیست.',
    { what: 'the claim error' });
  assert.equal(await isVisible(page, '#login-wait'), true);
  await nextClaim();
  assert.equal(await isVisible(page, '#login-err'), true, 'only the next press hides the error');
  await control.confirmSignin(state);
  await nextClaim();
  await until(() => isVisible(page, '#app'), { what: 'the app' });
});

test('after ten minutes the wait ends with the timeout text, after one last claim', async () => {
  await showSignIn();
  await pressSignIn();
  await nextClaim();
  await waiting();
  await page.clock.fastForward(10 * 60 * 1000);
  await until(async () => (await claims()).length === 2, { what: 'the claim after the deadline' });
  await until(async () => (await text(page, '#login-err').catch(() => '')) === TIMED_OUT,
    { what: 'the timeout text' });
  assert.equal(await isVisible(page, '#login-btn'), true);
  assert.equal(await isVisible(page, '#login-wait'), false);
  await page.clock.runFor(3000);
  assert.equal((await claims()).length, 2, 'no claim after the timeout');
  await page.click('#login-btn');
  assert.equal(await isVisible(page, '#login-err'), false, 'a new press hides the error line');
});

test('a browser that does not open brings the button back with the host error', async () => {
  await showSignIn({ fail: { open_url: 'no handler for http' } });
  await page.click('#login-btn');
  await until(() => isVisible(page, '#login-err'), { what: 'the error line' });
  assert.equal(await text(page, '#login-err'), 'مرورگر باز نشد: no handler for http');
  assert.equal(await isVisible(page, '#login-btn'), true);
  assert.equal(await isVisible(page, '#login-wait'), false);
});

test('a refused key_set signs in for this run, says so once, and claims no more', async () => {
  await showSignIn({ fail: { key_set: 'keyring locked' } });
  const state = await pressSignIn();
  const { key } = await control.confirmSignin(state);
  await nextClaim();
  await until(() => isVisible(page, '#app'), { what: 'the app' });
  // The app may show before the refusal has come back from the host.
  await until(async () => (await text(page, '#toast')) === KEY_NOT_KEPT, { what: 'the toast' });
  assert.equal(await isVisible(page, '#login-err'), false);
  assert.equal((await hostSettings(page)).key ?? null, null, 'nothing was stored');
  const count = (await claims()).length;
  await page.clock.runFor(5 * 1500);
  assert.equal((await claims()).length, count, 'no claim after the key came');
  // The key in memory serves this run's calls.
  const me = await control.log({ path: '/api/v1/me' });
  assert.equal(me.at(-1).headers.authorization, `Bearer ${key}`);
});

test('a stored key the service refuses signs out without an error text', async () => {
  const unknown = `tk_live_${'ab'.repeat(20)}`;
  await openWithHost(page, home, { key: unknown });
  await until(async () => (await hostCalls(page)).some((c) => c.command === 'key_clear'),
    { what: 'key_clear' });
  await until(() => isVisible(page, '#login-btn'), { what: 'the sign-in page' });
  assert.equal(await isVisible(page, '#login-err'), false);
  assert.equal(await isVisible(page, '#app'), false);
  assert.equal((await hostSettings(page)).key, null);
});

test('a failing service at entry shows its message, keeps the key, and a retry enters', async () => {
  await control.fault({ path: '/api/v1/me', status: 503, error: 'سرور در حال به‌روزرسانی است.' });
  await openWithHost(page, home, { key: stack.service.key });
  await until(() => isVisible(page, '#login-err'), { what: 'the error line' });
  assert.equal(await text(page, '#login-err'), 'سرور در حال به‌روزرسانی است.');
  assert.equal(await isVisible(page, '#login-btn'), true);
  assert.equal(await isVisible(page, '#starting'), false);
  assert.equal((await hostSettings(page)).key, stack.service.key);
  assert.ok(!(await hostCalls(page)).some((c) => c.command === 'key_clear'));
  await page.click('#login-retry');
  await until(() => isVisible(page, '#app'), { what: 'the app after the retry' });
  assert.equal(await isVisible(page, '#login'), false);
});

test('the host platform decides the macos class; a failed platform_name leaves the defaults', async (t) => {
  const cases = [
    ['macos', {}, true],
    ['linux', {}, false],
    ['macos', { fail: { platform_name: 'no such command' } }, false],
  ];
  for (const [platform, extra, macos] of cases) {
    await t.test(`${platform} ${JSON.stringify(extra)}`, async () => {
      await showSignIn({ platform, ...extra });
      assert.equal(await page.evaluate(() => document.body.classList.contains('macos')), macos);
      const asked = (await hostCalls(page)).map((c) => c.command);
      assert.equal(asked.includes('app_version'), !extra.fail, 'a failed platform_name stops the asking');
    });
  }
});

test('focus refreshes the account shown', async () => {
  await openWithHost(page, home, { key: stack.service.key });
  await until(async () => (await text(page, '#bal-n')) === 'اعتبار: ۵۰۰', { what: 'the balance' });
  await control.credit(0);
  await page.evaluate(() => window.dispatchEvent(new Event('focus')));
  await until(async () => (await text(page, '#bal-n')) === 'اعتبار: ۰', { what: 'the new balance' });
});

test('a second toast replaces the first and is shown for a full 3800 ms', async () => {
  await showSignIn();
  const toast = (message) => page.evaluate((m) => import('/js/shell.js').then((s) => s.toast(m)), message);
  await toast('یک');
  await page.clock.runFor(3000);
  await toast('دو');
  assert.equal(await text(page, '#toast'), 'دو');
  await page.clock.runFor(3000);
  assert.equal(await isVisible(page, '#toast'), true, 'the first hide was cancelled');
  await page.clock.runFor(800);
  assert.equal(await isVisible(page, '#toast'), false);
});
