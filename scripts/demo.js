// The demo walked by itself on a desktop without a person: sign-in through the browser, a chat,
// a picture, and a computer task on a window beside the app, with a screenshot of each stage.
// scripts/run.sh starts it under Xvfb when there is no display.
//   node scripts/demo.js OUTPUT_FOLDER
import { mkdirSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { installTestBrowser } from '../tests/e2e/support/browser.js';
import { startStandIn } from '../tests/e2e/support/standin.js';
import { startFixture } from '../tests/e2e/support/fixture.js';
import { newProfile, openApp, visible } from '../tests/e2e/support/session.js';
import { untilOnScreen } from '../tests/e2e/support/on-screen.js';
import { agreeToConsent, share, startFromChat, untilCard } from '../tests/e2e/support/task.js';
import { waitFor } from '../tests/e2e/support/wait.js';
import { screenSize, screenshot } from '../tests/e2e/support/x11.js';

const OUT = resolve(process.argv[2] ?? 'out/demo');
mkdirSync(OUT, { recursive: true });

let stage = 0;
const save = (name) => {
  stage += 1;
  const file = join(OUT, `${String(stage).padStart(2, '0')}-${name}.png`);
  screenshot(file);
  console.log(`  ${file}`);
};
const say = (text) => console.log(text);

const svc = await startStandIn({ chat_piece_ms: 20, job_queued_ms: 800, job_running_ms: 1500 });
const fx = await startFixture();
const profile = newProfile('demo', { config: true });
installTestBrowser(profile);
const app = await openApp({ env: profile.env, log: 'demo' });
const page = (body, ...args) => app.driver.run(body, ...args);
// A stage of the main window is saved once the screen shows what its page has drawn.
const shot = async (name) => {
  await untilOnScreen(app.driver, app.mainId, { what: `the main window to show the stage "${name}"` });
  save(name);
};

try {
  say('sign-in');
  await waitFor(() => visible(app.driver, '#login-btn'), { what: 'the sign-in page' });
  await shot('sign-in');
  // The claim is held back until the wait has been saved: a quick browser would end it first.
  await svc.control.fault({ path: '/api/v1/desktop/claim', status: 404, error: 'not yet', times: null });
  await app.driver.click('#login-btn');
  await waitFor(() => visible(app.driver, '#login-code'), { what: 'the confirmation code' });
  await shot('waiting-for-browser');
  // After a long wait the pooled connection to the stand-in may have been closed: ask again.
  await waitFor(() => svc.control.clearFaults(), { what: 'the claim to be let through' });
  await waitFor(() => visible(app.driver, '#app'), { timeout: 90000, what: 'the app after sign-in' });
  await shot('signed-in');

  say('chat');
  await page(`const input = document.getElementById('input');
    input.value = arguments[0]; input.dispatchEvent(new Event('input'));`, 'سلام! تاروین دسکتاپ چه کارهایی می‌کند؟');
  await app.driver.click('#send');
  await waitFor(() => page("return document.querySelector('#msgs .msg.assistant') !== null && !document.getElementById('send').classList.contains('busy')"),
    { timeout: 60000, what: 'the reply' });
  await shot('chat');

  say('picture');
  await app.driver.click('.tab[data-tab="image"]');
  await waitFor(() => page("return document.querySelectorAll('#img-ratio button').length > 0"), { what: 'the image maker' });
  const prompt = await app.driver.find('#img-prompt');
  await app.driver.request('POST', `/session/${app.driver.session}/element/${prompt}/value`, { text: 'یک فنجان قهوه کنار پنجره' });
  await app.driver.click('#img-go');
  await waitFor(() => page("const img = document.querySelector('#img-out .job .thumb img'); return Boolean(img?.complete && img.naturalWidth > 0);"),
    { timeout: 60000, what: 'the picture' });
  await shot('picture');

  say('computer task');
  await app.driver.click('.tab[data-tab="chat"]');
  const screen = screenSize();
  const entry = fx.centre('text');
  await svc.control.plan({ steps: [
    { action: { type: 'click', x: share(entry.x, screen.width), y: share(entry.y, screen.height), target: 'کادر متن' } },
    { action: { type: 'type', text: 'سلام از تاروین' } },
    { action: { type: 'key', keys: 'enter' } },
    { status: 'done', summary: 'در پنجره نوشتم «سلام از تاروین» و Enter را زدم.' },
  ] });
  await startFromChat(app, 'در پنجره‌ی کناری بنویس سلام از تاروین');
  await agreeToConsent(app);
  await untilCard(app, (c) => c.steps.length > 1, 'the task under way');
  // The main window is down while a task works: the stage is the stop bar and the frame.
  save('task-running');
  await untilCard(app, (c) => c.state === 'done', 'the task done');
  await fx.until((s) => s.entry === 'سلام از تاروین', 'the text in the window');
  await shot('task-done');
  say(`screenshots of each stage: ${OUT}`);
} finally {
  await app.close();
  await fx.stop();
  await svc.stop();
  profile.remove();
}
