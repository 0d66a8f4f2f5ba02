// A display scaled by two (a 2880×1800 screen, GDK_SCALE=2 for the app and the test window):
// the capture, the click and the element under it agree, so a click on "Send" still waits for
// the person's yes, and after a no it is not done; and the bar and the frame sit on the captured
// display, also where XRandR and GTK list the displays differently.
// The e2e-scaled layer of scripts/test.sh runs this file on such a screen:
//   scripts/with-desktop.sh --screen 2880x1800x24 -- node --test tests/e2e/scaled/
import { after, afterEach, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import sharp from 'sharp';
import { pressRunner } from '../support/session.js';
import {
  PATIENCE, agreeToConsent, checkpoint, dialogShown, settle, share, startFromChat, stepCalls, untilCard, untilRunner,
} from '../support/task.js';
import { closeStage, openStage } from '../support/stage.js';
import { waitFor } from '../support/wait.js';
import { run, screenSize, windowInfo, windowsWithRole } from '../support/x11.js';

const DECLINED = 'The person declined this action. Do not do it; find another way, ask them, or finish.';
const SCALED = { width: 2880, height: 1800 };
const screen = screenSize();
const onScaledScreen = screen.width === SCALED.width && screen.height === SCALED.height;

describe('on a display scaled by two', { skip: !onScaledScreen && 'needs the 2880×1800 screen of the e2e-scaled layer' }, () => {
  let svc;
  let fx;
  let app;
  let profile;

  before(async () => {
    ({ profile, svc, fx, app } = await openStage('scaled', { fixture: true, env: { GDK_SCALE: '2' } }));
  });

  afterEach(() => settle(app));

  let consented = false;
  async function start(goal) {
    await startFromChat(app, goal);
    if (!consented) {
      await agreeToConsent(app);
      consented = true;
    }
  }

  // The frame pieces and the bar as they are on the screen, once a task has put them up.
  async function taskWindowsOnScreen() {
    await untilRunner(app, (v) => v.window.viewable && v.mode === 'bar', 'the bar');
    const frame = Object.fromEntries(['frame-t', 'frame-b', 'frame-l', 'frame-r'].map((r) => [r, windowInfo(windowsWithRole(r)[0])]));
    return { bar: windowInfo(app.agentId), frame };
  }

  after(() => closeStage({ profile, svc, fx, app }));

  test('a click on "Send" waits for yes and is not done after no', async () => {
    const send = fx.centre('send');
    const click = { type: 'click', x: share(send.x, screen.width), y: share(send.y, screen.height) };
    await svc.control.clearLog();
    // The service thinks a while over the step after no, while the bar and the frame are up.
    await svc.control.plan({ steps: [{ action: click }, { status: 'done', summary: 'نفرستادم.', delay_ms: 4000 }] });
    await fx.activate();
    await start('دکمه‌ی Send را بزن');

    const asked = await untilRunner(app, (v) => dialogShown(v) && v.title === 'تأیید لازم است', 'the first confirmation');
    assert.match(asked.text, /«Send»/, 'the question names the button under the click');
    checkpoint('scaled-confirm');
    assert.equal(fx.state.clicks, 0, 'nothing is clicked while the question is open');
    await pressRunner(app, 'dlg-no');

    await waitFor(async () => (await stepCalls(svc)).length >= 2, { timeout: PATIENCE, what: 'the step after no' });
    assert.equal((await stepCalls(svc))[1].body.result, DECLINED);
    assert.equal(fx.state.clicks, 0, 'the declined click was not performed');

    // The bar and the frame are on the captured screen, in its pixels: the bar centred 12 points
    // below its top, the frame along its edges.
    const { bar, frame } = await taskWindowsOnScreen();
    assert.deepEqual([bar.x + bar.width / 2, bar.y], [SCALED.width / 2, 24]);
    assert.deepEqual([frame['frame-t'].x, frame['frame-t'].y, frame['frame-t'].width], [0, 0, SCALED.width]);
    assert.equal(frame['frame-b'].y + frame['frame-b'].height, SCALED.height);
    assert.equal(frame['frame-r'].x + frame['frame-r'].width, SCALED.width);
    assert.equal(frame['frame-l'].height, SCALED.height);

    const done = await untilCard(app, (c) => c.state === 'done', 'done');
    assert.equal(done.summary, 'نفرستادم.');
    assert.equal(fx.state.clicks, 0);
  });

  // Monitors defined without an output: XRandR lists them, and the capture takes the first,
  // while GTK's own list leaves them out. The bar and the frame follow the capture.
  test('the bar and the frame go on the display the capture takes', async () => {
    const half = SCALED.width / 2;
    run('xrandr', ['--setmonitor', 'left', `${half}/380x${SCALED.height}/476+0+0`, 'none']);
    run('xrandr', ['--setmonitor', 'right', `${half}/380x${SCALED.height}/476+${half}+0`, 'none']);
    try {
      await svc.control.clearLog();
      await svc.control.plan({ steps: [{ status: 'done', summary: 'دیدم.', delay_ms: 4000 }] });
      await start('فقط به صفحه نگاه کن');
      const { bar, frame } = await taskWindowsOnScreen();
      checkpoint('scaled-left-display');
      assert.deepEqual([bar.x + bar.width / 2, bar.y], [half / 2, 24]);
      assert.deepEqual([frame['frame-t'].x, frame['frame-t'].width], [0, half]);
      assert.equal(frame['frame-r'].x + frame['frame-r'].width, half);
      await untilCard(app, (c) => c.state === 'done', 'done');
      // The capture was of that display: half the screen's width, the full height.
      const [step] = await stepCalls(svc);
      const picture = await sharp(Buffer.from(step.body.screenshots[0], 'base64')).metadata();
      assert.deepEqual([picture.width, picture.height], [1280, Math.round((1280 * SCALED.height) / half)]);
    } finally {
      run('xrandr', ['--delmonitor', 'left']);
      run('xrandr', ['--delmonitor', 'right']);
    }
  });
});
