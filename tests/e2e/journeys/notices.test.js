// Desktop notices on the real binary: a reply that ends while the main window is minimized
// reaches the session's notification server (a stand-in here, on the test's own bus), and
// clicking the notice brings the app to the front on that conversation. Turned off in the
// settings, none is sent.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { closeStage, openStage } from '../support/stage.js';
import { startNotificationServer } from '../support/notification-server.js';
import { activeWindow, run, windowPid } from '../support/x11.js';
import { waitFor } from '../support/wait.js';

let server;
let stage;

before(async () => {
  server = await startNotificationServer();
  stage = await openStage('notices', { service: { chat_piece_ms: 15 } });
});

after(async () => {
  await closeStage(stage);
  await server?.stop();
});

const page = (body, ...args) => stage.app.driver.run(body, ...args);

// Sent in a new conversation from the page's own controls by script while the main window is
// minimized; the notice's text is then the message.
async function sendInBackground(text) {
  await page("document.getElementById('new-chat').click()");
  run('xdotool', ['windowminimize', '--sync', stage.app.mainId]);
  await waitFor(() => page('return !document.hasFocus()'), { what: 'the page to lose the focus' });
  const replies = await page("return document.querySelectorAll('#msgs .msg.assistant').length");
  await page(`const input = document.getElementById('input');
    input.value = arguments[0];
    input.dispatchEvent(new Event('input'));
    document.getElementById('send').click();`, text);
  await waitFor(() => page(`const all = document.querySelectorAll('#msgs .msg.assistant');
    return all.length > arguments[0] && !all[all.length - 1].classList.contains('streaming')
      && !document.getElementById('send').classList.contains('busy');`, replies),
  { timeout: 30000, what: 'the reply to end' });
}

test('a reply that ends in the background is notified; clicking the notice opens its conversation', async () => {
  await sendInBackground('یک جمله‌ی کوتاه بنویس');
  const [notice] = await waitFor(() => server.notices().length === 1 && server.notices(), { what: 'the notice' });
  assert.equal(notice.summary, 'پاسخ تاروین آماده است');
  assert.equal(notice.body, 'یک جمله‌ی کوتاه بنویس');
  assert.equal(notice.hints['desktop-entry'], 'ai.tarvin.desktop');
  assert.ok(notice.actions.includes('default'), `a default action: ${notice.actions}`);
  assert.notEqual(windowPid(activeWindow()), stage.app.pid, 'the app is still behind');

  // The open conversation, as the list shows it (the history, not local storage, holds them).
  const id = await page("return document.querySelector('#conv-list .conv.on')?.dataset.id");
  assert.ok(id, 'a conversation is open');
  await page("document.getElementById('new-chat').click()");
  await server.invoke(notice.id);
  await waitFor(() => page(`const on = document.querySelector('#conv-list .conv.on');
    return on?.dataset.id === arguments[0];`, id), { what: 'the conversation opened' });
  await waitFor(() => windowPid(activeWindow()) === stage.app.pid, { what: 'the app in front' });
});

const toggleNotices = () => page(`document.getElementById('settings-btn').click();
  document.getElementById('pf-notify').click();
  document.getElementById('settings-close').click();
  return JSON.parse(localStorage.getItem('prefs')).notify;`);

test('with notices turned off in the settings, none is sent', async () => {
  assert.equal(await toggleNotices(), false);
  await sendInBackground('خاموش');
  assert.equal(await toggleNotices(), true);
  await sendInBackground('روشن');
  // The second notice comes after any the first reply could have asked for.
  await waitFor(() => server.notices().some((n) => n.body === 'روشن'), { what: 'the notice after turning them on' });
  assert.deepEqual(server.notices().map((n) => n.body), ['یک جمله‌ی کوتاه بنویس', 'روشن']);
});
