// The first start: the sign-in page, signing in through the browser (the system's opener hands
// the connect page to the desktop's browser, which presses "وصل کن"), the key in the Secret
// Service, and a restart that enters without signing in again.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { installTestBrowser } from '../support/browser.js';
import { startStandIn } from '../support/standin.js';
import { alive } from '../support/procs.js';
import { newProfile, openApp, painted, textOf, visible } from '../support/session.js';
import { checkpoint } from '../support/task.js';
import { waitFor } from '../support/wait.js';
import { run } from '../support/x11.js';

let svc;
let app;
let profile;
let env;
let record;

const browserNotes = () => (existsSync(record) ? readFileSync(record, 'utf8').trim().split('\n').map((l) => JSON.parse(l)) : []);
const storedKey = () => run('secret-tool', ['lookup', 'account', 'api-key']);

before(async () => {
  // A first start: no key in the Secret Service (clearing nothing is no failure).
  spawnSync('secret-tool', ['clear', 'account', 'api-key']);
  svc = await startStandIn();
  profile = newProfile('signin', { config: true });
  env = profile.env;
  record = installTestBrowser(profile);
});

after(async () => {
  await app?.close();
  await svc?.stop();
  for (const { pid } of browserNotes()) {
    if (alive(pid)) process.kill(pid, 'SIGTERM');
  }
  profile?.remove();
});

test('signing in through the browser stores the key, and a restart enters with it', async () => {
  app = await openApp({ env, log: 'signin' });
  await waitFor(() => visible(app.driver, '#login-btn'), { what: 'the sign-in page' });
  assert.equal(await visible(app.driver, '#app'), false);
  checkpoint('signin-page');

  await app.driver.click('#login-btn');
  await waitFor(() => visible(app.driver, '#login-wait'), { what: 'the wait for the browser' });
  const code = await textOf(app.driver, '#login-code');
  assert.match(code, /^[0-9A-F]{6}$/);

  const notes = await waitFor(() => { const n = browserNotes(); return n.some((x) => x.pressed || x.error) && n; },
    { timeout: 60000, what: 'the browser to press "وصل کن"' });
  const pressed = notes.find((x) => x.pressed);
  assert.ok(pressed, JSON.stringify(notes));
  assert.match(pressed.url, new RegExp(`^${svc.url}/connect/desktop\\?state=[0-9a-f]{64}$`));
  assert.equal(pressed.code, code, 'the browser shows the code the app shows');

  await waitFor(() => visible(app.driver, '#app'), { what: 'the app after the claim' });
  await painted(app.driver);
  checkpoint('signin-entered');
  const key = storedKey();
  assert.match(key, /^tk_live_[0-9a-f]{40}$/);
  assert.notEqual(key, svc.key, 'a key of its own for this computer');
  assert.deepEqual(await app.driver.invoke('key_get'), { value: key });
  const [signin] = await svc.control.signins();
  assert.deepEqual([signin.confirmed, signin.claimed], [true, true]);
  await waitFor(() => notes.every((n) => !alive(n.pid)), { what: 'the browser to end' });

  await app.close();
  await svc.control.clearLog();
  app = await openApp({ env, log: 'signin' });
  await waitFor(() => visible(app.driver, '#app'), { what: 'the app after a restart' });
  assert.equal(await visible(app.driver, '#login'), false);
  await painted(app.driver);
  checkpoint('signin-restarted');
  const log = await svc.control.log();
  assert.equal(log.filter((e) => e.path === '/api/v1/desktop/claim').length, 0, 'no new sign-in');
  const me = log.find((e) => e.path === '/api/v1/me');
  assert.equal(me.headers.authorization, `Bearer ${key}`);
  assert.equal(browserNotes().filter((n) => n.opened).length, 1, 'the browser was opened once');
});
