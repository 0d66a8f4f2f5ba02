// A computer task on a wlroots desktop (headless sway, run by scripts/with-wayland-sway.sh): the
// app's windows on XWayland, the person's window native Wayland. The plan clicks the window's
// entry, types Persian text and clicks its "Send" button, which waits for the person's yes.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { pressRunner } from '../e2e/support/session.js';
import {
  PATIENCE, agreeToConsent, dialogShown, share, startFromChat, stepCalls, untilCard, untilRunner,
} from '../e2e/support/task.js';
import { startFixture } from '../e2e/support/fixture.js';
import { closeStage, openStage } from '../e2e/support/stage.js';
import { waitFor } from '../e2e/support/wait.js';
import { screenSize } from '../e2e/support/x11.js';

const GOAL = 'در پنجره‌ی آزمایشی بنویس سلام و بفرست';
const TYPED = 'سلام، نامه‌ی تاروین ۱۴۰۳ رسید';
const SUMMARY = 'نوشتم و فرستادم.';

let svc;
let fx;
let app;
let profile;

before(async () => {
  assert.ok(process.env.SWAYSOCK, 'run inside scripts/with-wayland-sway.sh');
  ({ profile, svc, app } = await openStage('sway-task'));
  // After the app: a headless seat has a keyboard only once the app's virtual one exists, and
  // a window without the keyboard is never active.
  fx = await startFixture();
});

after(() => closeStage({ profile, svc, fx, app }));

// Where sway shows a process's window content: a native Wayland window knows only its own
// positions.
function contentOrigin(pid) {
  const find = (n) => {
    if (n.pid === pid && n.window_rect) {
      return { x: n.rect.x + n.window_rect.x, y: n.rect.y + n.window_rect.y, width: n.window_rect.width };
    }
    for (const k of [...(n.nodes ?? []), ...(n.floating_nodes ?? [])]) {
      const r = find(k);
      if (r) return r;
    }
    return null;
  };
  return find(JSON.parse(execFileSync('swaymsg', ['-r', '-t', 'get_tree'], { encoding: 'utf8' })));
}

test('a task types Persian text into a native Wayland window and clicks Send after the yes', async () => {
  const screen = screenSize();
  // Floating at a place of its own: tiled, it would take the room of the main window, which
  // goes away while the task runs.
  execFileSync('swaymsg', [`[pid=${fx.pid}] floating enable, move absolute position 100 100`]);
  const origin = await waitFor(() => {
    const o = contentOrigin(fx.pid);
    // Laid out anew for its floating size.
    return o && o.x === 100 && o.y === 100 && fx.state.geom.swatch[2] === o.width - 16 && o;
  }, { what: 'the fixture floating in sway\'s tree, laid out for its size' });
  const at = (part) => {
    const c = fx.centre(part);
    return { x: share(origin.x + c.x, screen.width), y: share(origin.y + c.y, screen.height) };
  };
  await svc.control.plan({ steps: [
    { action: { type: 'click', ...at('text'), target: 'کادر متن' } },
    { action: { type: 'type', text: TYPED } },
    { action: { type: 'click', ...at('send'), target: 'دکمه' } },
    { status: 'done', summary: SUMMARY },
  ] });

  await startFromChat(app, GOAL);
  await untilRunner(app, (v) => dialogShown(v) && v.title === 'پیش از اولین کار با کامپیوتر', 'the consent');
  const lastRule = await app.inRunner("return [...document.querySelectorAll('#dlg-list li')].at(-1).textContent");
  assert.match(lastRule, /روی این میزکار توقف با دو بار Esc در دسترس نیست/, 'the consent says Esc twice does not stop here');
  await agreeToConsent(app);

  const asked = await untilRunner(app, (v) => dialogShown(v) && v.title === 'تأیید لازم است', 'the confirmation');
  assert.match(asked.text, /«Send»/, 'the question names the button under the click, found through sway and AT-SPI');
  assert.equal(fx.state.entry, TYPED, 'the Persian text arrived before the question');
  assert.equal(fx.state.clicks, 0, 'nothing is clicked while the question is open');
  await pressRunner(app, 'dlg-yes');

  await fx.until((s) => s.clicks === 1, 'the click on Send after yes', PATIENCE);
  const done = await untilCard(app, (c) => c.state === 'done', 'done');
  assert.equal(done.summary, SUMMARY);
  assert.equal(fx.state.entry, TYPED);
  assert.equal(fx.state.password, '', 'nothing went into the password field');
  const results = (await stepCalls(svc)).map((e) => e.body.result);
  assert.equal(results.length, 4);
  assert.match(results[1], /^Clicked at /);
  assert.equal(results[2], `Typed ${[...TYPED].length} characters.`);
  assert.match(results[3], /^Clicked at /);
});
