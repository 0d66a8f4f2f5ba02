// The app's own windows on headless sway with its default tiling (run by
// scripts/with-wayland-sway.sh): during a task the main window is gone from the screen, the
// bar and the four frame strips float where they sit on X11, and every picture sent to the
// service has them painted over and nothing else of the app in it.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import sharp from 'sharp';
import { agreeToConsent, startFromChat, stepCalls, untilCard } from '../e2e/support/task.js';
import { startFixture } from '../e2e/support/fixture.js';
import { closeStage, openStage } from '../e2e/support/stage.js';
import { waitFor } from '../e2e/support/wait.js';
import { windowsWithRole } from '../e2e/support/x11.js';

const MASK = [0x18, 0x18, 0x1c];
const near = (a, b, tolerance = 8) => a.every((v, i) => Math.abs(v - b[i]) <= tolerance);

let svc;
let fx;
let app;
let profile;

before(async () => {
  assert.ok(process.env.SWAYSOCK, 'run inside scripts/with-wayland-sway.sh');
  ({ profile, svc, app } = await openStage('sway-windows'));
  fx = await startFixture();
});

after(() => closeStage({ profile, svc, fx, app }));

// Sway's shown windows of one process, by X window id: where each lies and how it floats.
function shownWindows(pid) {
  const out = new Map();
  const walk = (n, floating) => {
    if (n.pid === pid && n.visible && n.rect) {
      out.set(String(n.window), { ...n.rect, floating, sticky: n.sticky });
    }
    for (const k of n.nodes ?? []) walk(k, floating);
    for (const k of n.floating_nodes ?? []) walk(k, true);
  };
  walk(JSON.parse(execFileSync('swaymsg', ['-r', '-t', 'get_tree'], { encoding: 'utf8' })), false);
  return out;
}

function output() {
  const [o] = JSON.parse(execFileSync('swaymsg', ['-r', '-t', 'get_outputs'], { encoding: 'utf8' }));
  return o.rect;
}

async function pixels(picture) {
  const { data, info } = await sharp(picture).raw().toBuffer({ resolveWithObject: true });
  return { data, info };
}

test('during a task only the bar and the thin frame show, placed as on X11, and every picture masks them', async () => {
  const screen = output();
  const mainBefore = await waitFor(() => shownWindows(app.pid).get(app.mainId), { what: 'the main window tiled' });
  assert.equal(mainBefore.floating, false, 'sway tiles the main window');

  await svc.control.plan({ steps: [
    { action: { type: 'wait', seconds: 1 } },
    { action: { type: 'wait', seconds: 1 } },
    { action: { type: 'wait', seconds: 1 } },
    { status: 'done', summary: 'دیدم.' },
  ] });
  await startFromChat(app, 'به صفحه نگاه کن و بگو چه می‌بینی');
  await agreeToConsent(app);

  const roles = ['frame-t', 'frame-b', 'frame-l', 'frame-r'];
  const want = {
    [app.agentId]: { x: (screen.width - 520) / 2, y: 12, width: 520, height: 60 },
    'frame-t': { x: 0, y: 0, width: screen.width, height: 4 },
    'frame-b': { x: 0, y: screen.height - 4, width: screen.width, height: 4 },
    'frame-l': { x: 0, y: 0, width: 4, height: screen.height },
    'frame-r': { x: screen.width - 4, y: 0, width: 4, height: screen.height },
  };
  const placed = await waitFor(() => {
    const shown = shownWindows(app.pid);
    const ids = { [app.agentId]: app.agentId, ...Object.fromEntries(roles.map((r) => [r, windowsWithRole(r)[0]])) };
    const all = Object.entries(want).map(([k, rect]) => {
      const w = shown.get(ids[k]);
      return w && w.floating && w.sticky && w.x === rect.x && w.y === rect.y && w.width === rect.width
        && w.height === rect.height;
    });
    return all.every(Boolean) && !shown.has(app.mainId) && shown.size === 5 && shown;
  }, { timeout: 30000, what: 'the main window gone, the bar and the four strips floating where they belong' });
  assert.equal(placed.size, 5);

  await untilCard(app, (c) => c.state === 'done', 'done');
  const calls = await stepCalls(svc);
  assert.ok(calls.length >= 3, `a picture with each step: ${calls.length}`);

  // The last pictures are taken with every window placed: each of the app's windows is painted
  // over where it lies, the person's window is not.
  const fixture = shownWindows(fx.pid);
  const [fxRect] = [...fixture.values()];
  for (const call of calls.slice(1)) {
    const { data, info } = await pixels(Buffer.from(call.body.screenshots[0], 'base64'));
    const at = (x, y) => {
      const px = Math.min(info.width - 1, Math.round((x * info.width) / screen.width));
      const py = Math.min(info.height - 1, Math.round((y * info.height) / screen.height));
      const i = (py * info.width + px) * info.channels;
      return [data[i], data[i + 1], data[i + 2]];
    };
    // JPEG's halved colour resolution blurs a 4-point strip's colour with its neighbours'.
    for (const [name, r] of Object.entries(want)) {
      const centre = at(r.x + r.width / 2, r.y + r.height / 2);
      assert.ok(near(centre, MASK, r.width > 4 && r.height > 4 ? 8 : 16), `${name} painted over: ${centre}`);
    }
    const inside = at(fxRect.x + fxRect.width / 2, fxRect.y + fxRect.height / 2);
    assert.ok(!near(inside, MASK, 20), `the person's window is not painted over: ${inside}`);
  }

  const mainAfter = await waitFor(() => shownWindows(app.pid).get(app.mainId), { what: 'the main window back' });
  assert.equal(mainAfter.floating, false, 'the main window is tiled again');
});
