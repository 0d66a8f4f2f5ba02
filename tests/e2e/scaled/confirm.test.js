// A display scaled by two (a 2880×1800 screen, GDK_SCALE=2 for the app and the test window):
// the capture, the click and the element under it agree, so a click on "Send" still waits for
// the person's yes, and after a no it is not done; and the bar and the frame sit on the captured
// display.
// The e2e-scaled layer of scripts/test.sh runs this file on such a screen:
//   scripts/with-desktop.sh --screen 2880x1800x24 -- node --test tests/e2e/scaled/
import { after, afterEach, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { pressRunner } from '../support/session.js';
import {
  PATIENCE, agreeToConsent, checkpoint, dialogShown, settle, share, startFromChat, stepCalls, untilCard, untilRunner,
} from '../support/task.js';
import { closeStage, openStage } from '../support/stage.js';
import { waitFor } from '../support/wait.js';
import { screenSize, windowInfo, windowsWithRole } from '../support/x11.js';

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

  after(() => closeStage({ profile, svc, fx, app }));

  test('a click on "Send" waits for yes and is not done after no', async () => {
    const send = fx.centre('send');
    const click = { type: 'click', x: share(send.x, screen.width), y: share(send.y, screen.height) };
    await svc.control.clearLog();
    // The service thinks a while over the step after no, while the bar and the frame are up.
    await svc.control.plan({ steps: [{ action: click }, { status: 'done', summary: 'نفرستادم.', delay_ms: 4000 }] });
    await fx.activate();
    await startFromChat(app, 'دکمه‌ی Send را بزن');
    await agreeToConsent(app);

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
    await untilRunner(app, (v) => v.window.viewable && v.mode === 'bar', 'the bar');
    const bar = windowInfo(app.agentId);
    assert.deepEqual([bar.x + bar.width / 2, bar.y], [SCALED.width / 2, 24]);
    const frame = Object.fromEntries(['frame-t', 'frame-b', 'frame-l', 'frame-r'].map((r) => [r, windowInfo(windowsWithRole(r)[0])]));
    assert.deepEqual([frame['frame-t'].x, frame['frame-t'].y, frame['frame-t'].width], [0, 0, SCALED.width]);
    assert.equal(frame['frame-b'].y + frame['frame-b'].height, SCALED.height);
    assert.equal(frame['frame-r'].x + frame['frame-r'].width, SCALED.width);
    assert.equal(frame['frame-l'].height, SCALED.height);

    const done = await untilCard(app, (c) => c.state === 'done', 'done');
    assert.equal(done.summary, 'نفرستادم.');
    assert.equal(fx.state.clicks, 0);
  });
});
