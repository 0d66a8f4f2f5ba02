// What the service sees of the screen: the capture sent with a step has the app's own windows
// (the stop bar and the four frame strips) painted over, and the person's window left as it is.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import sharp from 'sharp';
import { agreeToConsent, checkpoint, startFromChat, stepCalls, untilCard } from '../support/task.js';
import { closeStage, openStage } from '../support/stage.js';
import { waitFor } from '../support/wait.js';
import { screenSize } from '../support/x11.js';

const MASK = [0x18, 0x18, 0x1c];

let svc;
let fx;
let app;
let profile;

before(async () => {
  ({ profile, svc, fx, app } = await openStage('capture-mask', { fixture: true }));
});

after(() => closeStage({ profile, svc, fx, app }));

// The picture's pixel at a point of the screen, given how much the capture was scaled.
async function pixelAt(picture, screen, x, y) {
  const { data, info } = await sharp(picture).raw().toBuffer({ resolveWithObject: true });
  const px = Math.round((x * info.width) / screen.width);
  const py = Math.round((y * info.height) / screen.height);
  const i = (py * info.width + px) * info.channels;
  return [data[i], data[i + 1], data[i + 2]];
}

const near = (a, b, tolerance = 8) => a.every((v, i) => Math.abs(v - b[i]) <= tolerance);

test('the capture paints over the bar and the frame, and keeps the person\'s window', async () => {
  const screen = screenSize();
  await svc.control.plan({ steps: [{ action: { type: 'wait', seconds: 1 } }, { status: 'done', summary: 'دیدم.' }] });
  await startFromChat(app, 'به صفحه نگاه کن و بگو چه می‌بینی');
  await agreeToConsent(app);
  await untilCard(app, (c) => c.state === 'done', 'done');
  checkpoint('capture-mask-done');

  const [first] = await waitFor(async () => { const calls = await stepCalls(svc); return calls.length >= 1 && calls; },
    { what: 'a step call' });
  const picture = Buffer.from(first.body.screenshots[0], 'base64');
  const meta = await sharp(picture).metadata();
  assert.equal(meta.format, 'jpeg');
  assert.equal(meta.width, 1280);
  assert.equal(first.body.width, 1280);

  // The bar: 520 × 60 points, centred, 12 points below the top; the frame: 4 points wide.
  const bar = await pixelAt(picture, screen, screen.width / 2, 12 + 30);
  assert.ok(near(bar, MASK), `bar painted over: ${bar}`);
  const left = await pixelAt(picture, screen, 1, screen.height / 2);
  assert.ok(near(left, MASK), `left strip painted over: ${left}`);
  const bottom = await pixelAt(picture, screen, screen.width / 3, screen.height - 2);
  assert.ok(near(bottom, MASK), `bottom strip painted over: ${bottom}`);

  const entry = fx.centre('text');
  const window = await pixelAt(picture, screen, entry.x, entry.y);
  assert.ok(!near(window, MASK, 20), `the fixture's entry is not painted over: ${window}`);
});
