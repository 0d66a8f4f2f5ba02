// What every page test of the main window needs: the stand-in service, the pages served for
// it, one headless Chromium, and small waiting helpers.
import { after, afterEach, before, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir } from 'node:fs/promises';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { serveUi } from '../../support/serve-ui.js';
import { installFakeHost } from '../../support/fake-host.js';
import { startService } from '../../../devservice/server.js';
import { controlClient } from '../../../devservice/control-client.js';

export const OUTPUT = fileURLToPath(new URL('../../../test-output/pages/', import.meta.url));

const CHROMIUM_ARGS = ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync'];

// Polls until `check` answers something truthy, or fails after the deadline.
export async function until(check, { timeout = 10000, every = 25, what = 'condition' } = {}) {
  const end = Date.now() + timeout;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, every));
  }
}

// The policy the app's scheme sends with its pages (host/gtk/web_context.cpp), for `service`.
export const appPolicy = (service) => `default-src 'self'; connect-src 'self' ${service}; img-src 'self' data: blob: `
  + `${service}; media-src 'self' blob:; style-src 'self' 'unsafe-inline'; font-src 'self' data:; script-src 'self'`;

// With `policy`, the pages are served with the app's security policy; with `bundle` (an async
// function of the service URL that answers a folder of scripts/bundle-pages.mjs), their scripts
// come from that bundle.
export async function startStack({ policy = false, bundle } = {}) {
  const svc = await startService({ port: 0 });
  const service = { url: svc.url, key: svc.demoKey, control: controlClient(svc.url) };
  const ui = await serveUi({ apiUrl: service.url, csp: policy ? appPolicy(service.url) : undefined,
    bundle: bundle && await bundle(service.url) });
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: CHROMIUM_ARGS });
  await mkdir(OUTPUT, { recursive: true });
  return {
    service,
    ui,
    browser,
    async close() {
      await browser.close();
      await ui.close();
      await svc.close();
    },
  };
}

// A page of its own context with the host double installed; uncaught page errors are kept.
// The stack of one test file, with its service's control and, unless asked not to, one page.
export async function openStack({ page = true, policy = false, bundle } = {}) {
  const stack = await startStack({ policy, bundle });
  return { stack, control: stack.service.control, page: page ? await newAppPage(stack.browser) : undefined };
}

export async function newAppPage(browser, { width = 1180, height = 780, colorScheme = 'light' } = {}) {
  const context = await browser.newContext({ viewport: { width, height }, colorScheme });
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e));
  await installFakeHost(page);
  return page;
}

// Registers the hooks of a test file: one stack and one page for the file, the stand-in reset
// before each test (and set to `config`, when given), no uncaught page error left after one.
// `setUp(ctx)` prepares the page once it is open. The answer's `ready` gives its stack, control,
// page and the main page's address (`home`); a file's own `before` waits for it (hooks at the top of a file do not wait for each
// other).
export function usePageStack({ config, setUp } = {}) {
  const ctx = {};
  let started;
  ctx.ready = new Promise((resolve) => { started = resolve; });
  before(async () => {
    ({ stack: ctx.stack, control: ctx.control, page: ctx.page } = await openStack());
    ctx.home = `${ctx.stack.ui.url}/index.html`;
    await setUp?.(ctx);
    started(ctx);
  });
  after(() => ctx.stack?.close());
  beforeEach(async () => {
    await ctx.control.reset();
    if (config) await ctx.control.config(config);
  });
  afterEach(() => {
    assert.deepEqual(ctx.page.errors.splice(0), [], 'no uncaught errors in the page');
  });
  return ctx;
}

// The page's time stands still from here on and moves only when a test moves it. Its time
// flows until then, so on a busy machine the first aim may already lie behind it.
export async function stopTime(page) {
  for (let margin = 20; ; margin *= 2) {
    try {
      await page.clock.pauseAt(await page.evaluate((ms) => Date.now() + ms, margin));
      return;
    } catch (e) {
      if (!/to the past/.test(e.message) || margin > 5000) throw e;
    }
  }
}

export const isVisible = (page, selector) => page.locator(selector).isVisible();
export const text = (page, selector) => page.locator(selector).innerText();
