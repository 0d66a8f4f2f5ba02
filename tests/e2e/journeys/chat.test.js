// The chat on the real binary: a reply streams in as Persian markdown, a reply is cancelled
// half-way, and both are still there after the app restarts.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { openApp, painted } from '../support/session.js';
import { checkpoint } from '../support/task.js';
import { closeStage, openStage } from '../support/stage.js';
import { waitFor } from '../support/wait.js';
import { lastReply as lastReplyOf, replying, say as sayTo } from '../support/chat.js';

const FIRST = 'سلام! برنامه‌ی امروزم را در چند خط بنویس';
const SECOND = 'حالا یک متن بلندتر بنویس';
const LAST_LINE = 'اگر سؤال دیگری داری، بپرس.';

let svc;
let app;
let profile;

before(async () => {
  ({ profile, svc, app } = await openStage('chat', { service: { chat_piece_ms: 40 } }));
});

after(() => closeStage({ profile, svc, app }));

const lastReply = () => lastReplyOf(app.driver);
const busy = () => replying(app.driver);
const say = (text) => sayTo(app.driver, text);

test('a reply streams in and renders as Persian markdown', async () => {
  await say(FIRST);
  const seen = new Set();
  await waitFor(async () => {
    const r = await lastReply();
    if (r?.text) seen.add(r.text.length);
    return r?.text.includes(LAST_LINE) && !(await busy());
  }, { timeout: 30000, interval: 50, what: 'the whole reply' });
  assert.ok(seen.size >= 3, `the reply grew piece by piece (${[...seen].join(', ')})`);

  const { html, text } = await lastReply();
  assert.match(text, new RegExp(`«${FIRST}»`));
  assert.match(html, /<(b|strong)>تاروین<\/\1>/);
  assert.match(html, /<code dir="ltr">npm test<\/code>/);
  assert.equal((html.match(/<li[ >]/g) ?? []).length, 3);
  assert.doesNotMatch(html, /```|\*\*/, 'no markdown left unrendered');
  // The code block's language comes from the app's own scheme when first needed.
  const code = await waitFor(async () => {
    const block = await app.driver.run(`const code = [...document.querySelectorAll('#msgs .msg.assistant pre code')].pop();
      return code ? { html: code.outerHTML, label: code.closest('.code-block').querySelector('.code-lang')?.textContent } : null;`);
    return block?.html.includes('hljs-keyword') && block;
  }, { timeout: 10000, what: 'the highlighted code block' });
  assert.equal(code.label, 'js');
  assert.match(code.html, /<span class="hljs-keyword">const<\/span> salam = <span class="hljs-string">'سلام دنیا'<\/span>;/);
  await painted(app.driver);
  checkpoint('chat-reply');
});

test('a reply is cancelled half-way, and the chat survives a restart', async () => {
  await svc.control.config({ chat_piece_ms: 150 });
  await say(SECOND);
  await waitFor(async () => (await lastReply())?.text.length > 30, { timeout: 20000, what: 'part of the reply' });
  await app.driver.click('#send');
  await waitFor(async () => !(await busy()), { what: 'the stop' });
  const cut = (await lastReply()).text;
  assert.ok(!cut.includes(LAST_LINE), 'the reply ends where it was cancelled');
  checkpoint('chat-cancelled');

  await app.close();
  app = await openApp({ env: profile.env, log: 'chat' });
  await waitFor(() => app.driver.run("return document.querySelectorAll('#msgs .msg').length === 4"),
    { what: 'the conversation after the restart' });
  const shown = await app.driver.run(`return {
    convs: [...document.querySelectorAll('#conv-list .conv .t')].map((b) => b.textContent),
    msgs: [...document.querySelectorAll('#msgs .msg')].map((m) => [m.classList.contains('user') ? 'user' : 'assistant', m.querySelector('.msg-text').textContent]),
  };`);
  assert.equal(shown.convs.length, 1);
  assert.deepEqual(shown.msgs.map(([role]) => role), ['user', 'assistant', 'user', 'assistant']);
  assert.equal(shown.msgs[0][1], FIRST);
  assert.ok(shown.msgs[1][1].includes(LAST_LINE));
  assert.equal(shown.msgs[2][1], SECOND);
  assert.equal(shown.msgs[3][1], cut, 'the cancelled reply is kept as it was cut');
  await painted(app.driver);
  checkpoint('chat-restarted');
});
