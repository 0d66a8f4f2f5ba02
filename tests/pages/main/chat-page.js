// What the chat's page tests share: one stack and one page per file, quick replies, no
// uncaught page error left after a test, and opening the signed-in app with stored values.
import { after, afterEach, before, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { newAppPage, openStack, until } from './harness.js';
import { openWithHost } from '../../support/fake-host.js';

// The last line of every reply of the stand-in.
export const REPLY_END = 'اگر سؤال دیگری داری، بپرس.';

// Registers the file's hooks. The answer's `ready` gives its stack, control and page; a file's
// own `before` waits for it (hooks at the top of a file do not wait for each other).
export function useChatPage({ clipboard = false } = {}) {
  const ctx = {};
  let started;
  ctx.ready = new Promise((resolve) => { started = resolve; });
  before(async () => {
    ({ stack: ctx.stack, control: ctx.control } = await openStack({ page: false }));
    ctx.page = await newAppPage(ctx.stack.browser);
    if (clipboard) await ctx.page.context().grantPermissions(['clipboard-read', 'clipboard-write']);
    started(ctx);
  });
  after(() => ctx.stack?.close());
  beforeEach(async () => {
    await ctx.control.reset();
    await ctx.control.config({ chat_piece_ms: 2 });
  });
  afterEach(() => {
    assert.deepEqual(ctx.page.errors.splice(0), [], 'no uncaught errors in the page');
  });
  return ctx;
}

// `storage`: local storage entries to start with; `keepStorage`: what the last run left.
export async function openChat(ctx, { storage = {}, keepStorage = false } = {}) {
  await openWithHost(ctx.page, `${ctx.stack.ui.url}/index.html`, { key: ctx.stack.service.key },
    { storage, keepStorage });
  await until(async () => (await ctx.page.locator('#chat-model option').count()) > 0, { what: 'the app' });
}
