// The real app as a screen reader meets it: its accessibility tree on the AT-SPI bus, walked on
// each screen (sign-in, a conversation, a maker with a finished job, the viewer, the settings
// sheet), has no button, link, text field or image without a name.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { startStandIn } from './support/standin.js';
import { enterWithKey, newProfile, openApp, painted, visible } from './support/session.js';
import { waitFor } from './support/wait.js';

const WALKER = fileURLToPath(new URL('./support/a11y-tree.py', import.meta.url));

let svc;
let app;
let profile;

before(async () => {
  spawnSync('secret-tool', ['clear', 'account', 'api-key']);
  svc = await startStandIn();
  profile = newProfile('a11y');
  app = await openApp({ env: profile.env, log: 'a11y' });
});

after(async () => {
  await app?.close();
  await svc?.stop();
  profile?.remove();
});

// The app and its web processes: the pages' trees live in the latter.
function family(pid) {
  const out = [pid];
  for (let i = 0; i < out.length; i++) {
    const kids = spawnSync('pgrep', ['-P', String(out[i])], { encoding: 'utf8' }).stdout.trim();
    if (kids) out.push(...kids.split('\n').map(Number));
  }
  return out;
}

function controls() {
  const all = [];
  let found = false;
  for (const pid of family(app.pid)) {
    const r = spawnSync('/usr/bin/python3', [WALKER, String(pid)], { encoding: 'utf8', timeout: 60000 });
    if (r.status !== 0) throw new Error(`the walk of ${pid} failed: ${r.stderr}`);
    const tree = JSON.parse(r.stdout);
    found ||= tree.found;
    all.push(...tree.controls);
  }
  assert.ok(found, 'the app is on the accessibility bus');
  return all;
}

// Waits until the page's controls are in the tree (it follows the page a moment later), then
// expects every one of them named. `expect` are names that must be among them.
async function allNamed(what, expect) {
  await painted(app.driver);
  const seen = await waitFor(() => {
    const list = controls();
    const names = new Set(list.map((c) => c.name));
    return expect.every((n) => names.has(n)) && list;
  }, { timeout: 30000, interval: 500, what: `${what}: ${expect.join(', ')} in the tree` });
  assert.deepEqual(seen.filter((c) => !c.name), [], `${what}: every control has a name`);
}

test('every button, link, field and image of the app has a name, on every screen', async () => {
  await waitFor(() => visible(app.driver, '#login-btn'), { what: 'the sign-in page' });
  await allNamed('sign-in', ['ورود با حساب تاروین']);

  await enterWithKey(app, svc.key);
  await app.driver.run(`const input = document.getElementById('input');
    input.value = 'سلام'; input.dispatchEvent(new Event('input'));`);
  await app.driver.click('#send');
  await waitFor(() => app.driver.run("return !document.getElementById('send').classList.contains('busy')"
    + " && document.querySelectorAll('#msgs .msg.assistant').length === 1"), { what: 'the reply' });
  await allNamed('a conversation', ['تنظیمات', 'پیام', 'چت', 'سلام']);

  await app.driver.click('.tab[data-tab="image"]');
  await app.driver.run(`const p = document.getElementById('img-prompt');
    p.value = 'فنجان قهوه'; p.dispatchEvent(new Event('input'));`);
  await app.driver.click('#img-go');
  await waitFor(() => app.driver.run("return document.querySelectorAll('#img-out .thumb img').length > 0"),
    { timeout: 30000, what: 'the finished picture' });
  await allNamed('the picture maker', ['توضیح تصویر', 'فنجان قهوه']);

  await app.driver.click('#img-out .thumb');
  await waitFor(() => visible(app.driver, '#viewer'), { what: 'the viewer' });
  await allNamed('the viewer', ['ذخیره در Downloads', 'بستن']);
  await app.driver.click('#viewer-close');

  await app.driver.click('#settings-btn');
  await waitFor(() => visible(app.driver, '#settings'), { what: 'the settings sheet' });
  await allNamed('the settings sheet', ['خروج از حساب', 'صفحه‌ی دانلود']);
});
