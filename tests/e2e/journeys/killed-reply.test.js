// The app is killed while a reply streams: after the restart the reply is there up to about a
// second before the kill, marked as cut off. The reply's first paragraph is plain text, so what
// the page shows of it is the reply's own text.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { chatReply } from '../../../devservice/reply.js';
import { lastReply, replying, say } from '../support/chat.js';
import { openApp } from '../support/session.js';
import { closeStage, openStage } from '../support/stage.js';
import { waitFor } from '../support/wait.js';

const QUESTION = 'یک برنامه‌ی سفر سه روزه به اصفهان با جاهای دیدنی و غذاهای محلی بنویس';
// How far behind the reply's growth its stored copy may be, with room for a loaded machine.
const BEHIND_MS = 1500;

let svc;
let app;
let profile;

before(async () => {
  ({ profile, svc, app } = await openStage('killed-reply', { service: { chat_piece_ms: 200 } }));
});

after(() => closeStage({ profile, svc, app }));

test('a reply streaming when the app is killed is kept up to then and shown as cut off', async () => {
  const model = await app.driver.run("return document.getElementById('chat-model').value");
  const whole = chatReply([{ role: 'user', content: QUESTION }], model);
  const firstParagraph = whole.slice(0, whole.indexOf('\n'));

  await say(app.driver, QUESTION);
  // What the page showed, and when, until one reading is old enough to be stored by now.
  const seen = [];
  await waitFor(async () => {
    // The rendered paragraph ends in a line break the text does not have.
    const text = (await lastReply(app.driver))?.text.trimEnd() ?? '';
    if (text) seen.push({ at: Date.now(), text });
    return seen.length > 0 && Date.now() - seen[0].at >= BEHIND_MS + 500;
  }, { timeout: 30000, interval: 50, what: 'the reply to stream for a while' });
  assert.ok(await replying(app.driver), 'the reply still streams');
  process.kill(app.pid, 'SIGKILL');
  const killedAt = Date.now();
  const shownLast = seen.at(-1).text;
  assert.ok(firstParagraph.startsWith(shownLast), `the kill came inside the first paragraph: ${shownLast}`);
  await app.close();

  app = await openApp({ env: profile.env, log: 'killed-reply' });
  const shown = await waitFor(() => app.driver.run(`const msgs = [...document.querySelectorAll('#msgs .msg')];
    return msgs.length === 2 && msgs.map((m) => ({
      user: m.classList.contains('user'),
      text: m.querySelector('.msg-text').textContent.trimEnd(),
      cut: m.querySelector(':scope > .interrupted')?.textContent ?? null,
    }));`), { what: 'the conversation after the restart' });
  assert.deepEqual(shown[0], { user: true, text: QUESTION, cut: null });
  const [, reply] = shown;
  assert.equal(reply.user, false);
  assert.equal(reply.cut, '⚠️ پاسخ نیمه‌کاره ماند.');
  const kept = reply.text;
  assert.ok(whole.startsWith(kept), `the kept text is the start of the reply: ${kept}`);
  const due = seen.filter((s) => s.at <= killedAt - BEHIND_MS).at(-1);
  assert.ok(kept.length >= due.text.length,
    `kept ${kept.length} characters; ${due.text.length} were shown ${killedAt - due.at} ms before the kill`);
  assert.ok(!(await replying(app.driver)), 'nothing streams after the restart');
});
