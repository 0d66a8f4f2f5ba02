// What the chat's page tests share: one stack and one page per file, quick replies, no
// uncaught page error left after a test, and opening the signed-in app with stored values.
import { until, usePageStack } from './harness.js';
import { openWithHost } from '../../support/fake-host.js';

// The last line of every reply of the stand-in.
export const REPLY_END = 'اگر سؤال دیگری داری، بپرس.';

// Registers the file's hooks (see usePageStack), with quick replies.
export function useChatPage({ clipboard = false } = {}) {
  return usePageStack({
    config: { chat_piece_ms: 2 },
    setUp: clipboard ? ({ page }) => page.context().grantPermissions(['clipboard-read', 'clipboard-write']) : undefined,
  });
}

// `storage`: local storage entries to start with; `keepStorage`: what the last run left.
export async function openChat(ctx, { storage = {}, keepStorage = false } = {}) {
  await openWithHost(ctx.page, `${ctx.stack.ui.url}/index.html`, { key: ctx.stack.service.key },
    { storage, keepStorage });
  await until(async () => (await ctx.page.locator('#chat-model option').count()) > 0, { what: 'the app' });
}
