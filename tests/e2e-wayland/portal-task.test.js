// A computer task on a GNOME Wayland desktop through the desktop portal: the app's windows on
// XWayland, the person's window a native Wayland one. The person allows remote interaction in
// the desktop's dialog; the plan then clicks the window's entry, types Persian text (pasted,
// since the US layout has no Persian keys) and clicks its "Send" button after the person's yes,
// which the service asks for.
// Run inside scripts/with-wayland-gnome.sh (not with the X11 journeys under tests/e2e).
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { startFixture } from '../e2e/support/fixture.js';
import { alive, own } from '../e2e/support/procs.js';
import { PATIENCE, card, share, startFromChat, stepCalls, untilCard, untilRunner, dialogShown, CONSENT_TITLE } from '../e2e/support/task.js';
import { closeStage, openStage } from '../e2e/support/stage.js';
import { waitFor } from '../e2e/support/wait.js';

const GOAL = 'در پنجره بنویس سلام و Send را بزن';
const TYPED = 'سلام، تاروین روی ویلند';
const SUMMARY = 'نوشتم و فرستادم.';
const ANSWER_DIALOG = resolve('tests/wayland/support/answer_portal_dialog.py');
// The fixture's swatch colour.
const SWATCH = [230, 40, 170];

let svc;
let fx;
let app;
let profile;

before(async () => {
  ({ profile, svc, app } = await openStage('wayland-portal-task'));
  fx = await startFixture({ env: { GDK_BACKEND: 'wayland' }, active: false });
});

after(async () => {
  await fx?.stop();
  await closeStage({ profile, svc, app });
});

// Presses a button of the runner's page (the pointer cannot be driven from outside on Wayland).
// A button that takes input only after a while (a confirmation's yes) is waited for.
async function pressInRunner(id) {
  await waitFor(() => app.inRunner(`return !document.getElementById(arguments[0]).disabled;`, id), { what: `${id} to take input` });
  return app.inRunner(`document.getElementById(arguments[0]).click(); return true;`, id);
}

// Where the swatch lies in a shot, as a share of its size: a native window says nothing of
// its place on the screen, so the test finds it in the picture as the service would.
function swatchInShot(jpeg) {
  const dir = mkdtempSync(join(tmpdir(), 'tarvin-shot-'));
  try {
    writeFileSync(join(dir, 'shot.jpg'), Buffer.from(jpeg, 'base64'));
    const found = spawnSync('/usr/bin/python3', ['-c', `
import sys
from PIL import Image
img = Image.open(sys.argv[1]).convert("RGB")
want = tuple(map(int, sys.argv[2:5]))
w, h = img.size
px = img.load()
xs, ys = [], []
for y in range(h):
    for x in range(w):
        if all(abs(a - b) <= 24 for a, b in zip(px[x, y], want)):
            xs.append(x); ys.append(y)
print(w, h, min(xs), min(ys), max(xs) + 1, max(ys) + 1 if ys else "")
`, join(dir, 'shot.jpg'), ...SWATCH.map(String)], { encoding: 'utf8' });
    const [w, h, x0, y0, x1, y1] = found.stdout.trim().split(/\s+/).map(Number);
    assert.ok(Number.isFinite(y1), `the swatch is not in the shot: ${found.stderr}`);
    return { w, h, x0, y0, x1, y1 };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

test('the desktop\'s dialog allows it, then Persian text is typed into a native window and Send is clicked after yes', async () => {
  // The permission: the runner's request shows the desktop's dialog, which the person answers.
  const answerer = own(spawn('/usr/bin/python3', [ANSWER_DIALOG, 'share'], { stdio: 'ignore' }));
  try {
    assert.deepEqual(await app.inRunner("return await window.host.invoke('perms')"), { screen: false, accessibility: false });
    assert.equal(await app.inRunner("return await window.host.invoke('request_perm', { kind: 'screen' })"), true);
  } finally {
    if (alive(answerer.pid)) answerer.kill();
  }
  const limits = await app.inRunner("return await window.host.invoke('control_limits')");
  assert.deepEqual(limits, {
    esc_twice: false, front_window: true, pointer_moves: true, element_names: false, keyboard_typing: false, permission_dialog: true,
    silent_grant: false,
  });

  // The window's widgets, placed by the swatch found in a capture.
  const shot = await app.inRunner("return await window.host.invoke('capture')");
  const at = swatchInShot(shot.jpeg);
  const perPoint = at.w / 1440; // picture pixels per logical point of the 1440 x 900 screen
  const place = (part) => {
    const [x, y, w, h] = fx.state.geom[part];
    const [sx, sy] = fx.state.geom.swatch;
    return { x: at.x0 + (x - sx + w / 2) * perPoint, y: at.y0 + (y - sy + h / 2) * perPoint };
  };
  const entry = place('text');
  const send = place('send');
  const point = (p, extra) => ({ x: share(p.x, at.w), y: share(p.y, at.h), ...extra });

  await svc.control.plan({ steps: [
    { action: { type: 'click', ...point(entry, { target: 'کادر متن' }) } },
    { action: { type: 'type', text: TYPED } },
    // No element under a point of a native window can be read on Wayland, so the name on the
    // button cannot ask for the yes; the service's own request does.
    { action: { type: 'click', ...point(send, { target: 'Send' }) }, needs_confirm: true },
    { status: 'done', summary: SUMMARY },
  ] });

  await startFromChat(app, GOAL);
  await untilRunner(app, (v) => dialogShown(v) && v.title === CONSENT_TITLE, 'the consent');
  const consent = await app.inRunner("return [...document.querySelectorAll('#dlg-list li')].map((li) => li.textContent)");
  assert.ok(consent.some((line) => line.includes('کلیپ‌بورد')), 'the consent tells of the clipboard');
  assert.ok(consent.some((line) => line.includes('دو بار Esc در دسترس نیست')), 'the consent tells that Esc twice is not seen');
  await pressInRunner('dlg-yes');

  await untilCard(app, (c) => c.steps.includes('شروع شد'), 'started');
  await fx.until((s) => s.entry === TYPED, 'the Persian text in the native window', PATIENCE);

  const asked = await untilRunner(app, (v) => dialogShown(v) && v.title === 'تأیید لازم است', 'the confirmation');
  assert.match(asked.text, /Send/);
  assert.equal(fx.state.clicks, 0, 'nothing is clicked while the question is open');
  await pressInRunner('dlg-yes');
  await fx.until((s) => s.clicks === 1, 'Send clicked', PATIENCE);

  const done = await untilCard(app, (c) => c.state === 'done', 'done');
  assert.equal(done.summary, SUMMARY);
  const results = (await stepCalls(svc)).map((e) => e.body.result);
  assert.equal(results[2], `Typed ${[...TYPED].length} characters.`);
  assert.match(results[3], /^Clicked at /);
  assert.equal((await card(app)).stop, false);
});
