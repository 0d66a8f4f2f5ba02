// The demo walked by itself on a desktop without a person: sign-in through the browser, a chat,
// a picture, a computer task on a window beside the app, and the app again in the dark theme,
// with a screenshot of each stage. scripts/run.sh starts it under Xvfb when there is no display.
// Each stage prints one line; what the app and the desktop say goes to the log folder.
//   node scripts/demo.js OUTPUT_FOLDER LOG_FOLDER [--docs FOLDER]
// With --docs, small copies of five stages are written to FOLDER as well (the README's pictures).
import { appendFileSync, mkdirSync, readdirSync, rmSync } from 'node:fs';
import { join, resolve } from 'node:path';
import sharp from 'sharp';
import { installTestBrowser } from '../tests/e2e/support/browser.js';
import { startStandIn } from '../tests/e2e/support/standin.js';
import { startFixture } from '../tests/e2e/support/fixture.js';
import { openApp, visible } from '../tests/e2e/support/session.js';
import { untilOnScreen } from '../tests/e2e/support/on-screen.js';
import { agreeToConsent, share, startFromChat, untilCard } from '../tests/e2e/support/task.js';
import { waitFor } from '../tests/e2e/support/wait.js';
import { screenSize, screenshot, windowInfo } from '../tests/e2e/support/x11.js';

const [outArg = 'out/demo', logArg = 'out/logs', ...rest] = process.argv.slice(2);
const OUT = resolve(outArg);
const LOGS = resolve(logArg);
const DOCS = rest[0] === '--docs' && rest[1] ? resolve(rest[1]) : null;
const DEMO_LOG = join(LOGS, 'demo.log');
mkdirSync(OUT, { recursive: true });
mkdirSync(LOGS, { recursive: true });
rmSync(DEMO_LOG, { force: true });
// An earlier run's pictures would pass for this run's.
for (const f of readdirSync(OUT)) if (/^\d\d-.*\.png$/.test(f)) rmSync(join(OUT, f));
rmSync(join(LOGS, 'app.log'), { force: true });
if (DOCS) mkdirSync(DOCS, { recursive: true });

// A busy machine (two cores shared with other work) may take many times longer than a quiet one.
const PATIENT = 90000;
const STAGES = 8;
// The stages whose pictures the README shows, with the names they keep there.
const FOR_DOCS = { 'sign-in': 'sign-in', chat: 'chat', picture: 'picture', 'task-running': 'task', dark: 'dark' };
// How long a stage's picture waits for the screen to show what the page has drawn.
const ON_SCREEN_LIMIT = 30000;

const note = (text) => appendFileSync(DEMO_LOG, `${new Date().toISOString()} ${text}\n`);
let stage = 0;
let current = 'start-up';

// `remark` is null, or what the line should say of a picture that may not show its stage; the
// README's copy shows `window` alone (an X window id) when one is named, else the whole screen.
async function save(name, { remark = null, window = null } = {}) {
  stage += 1;
  const file = join(OUT, `${String(stage).padStart(2, '0')}-${name}.png`);
  screenshot(file);
  if (DOCS && FOR_DOCS[name]) {
    let picture = sharp(file);
    if (window) {
      const { x, y, width, height } = windowInfo(window);
      picture = picture.extract({ left: Math.max(0, x), top: Math.max(0, y), width, height });
    }
    await picture.resize({ width: 960, withoutEnlargement: true }).png({ palette: true, compressionLevel: 9 })
      .toFile(join(DOCS, `${FOR_DOCS[name]}.png`));
  }
  console.log(`${stage}/${STAGES} ${name.padEnd(20)} ${file}${remark ? ` (${remark})` : ''}`);
}

// A stage of the main window is saved once the screen shows what its page has drawn; when that
// cannot be confirmed in time, it is saved all the same, and the line says so.
async function shot(app, name) {
  current = name;
  try {
    await untilOnScreen(app.driver, app.mainId, { timeout: ON_SCREEN_LIMIT, what: `the screen to show "${name}"` });
  } catch (error) {
    note(`stage ${name}: ${error.stack ?? error}`);
    await save(name, { window: app.mainId,
      remark: `not confirmed: the screen did not match the page within ${ON_SCREEN_LIMIT / 1000} s` });
    return;
  }
  await save(name, { window: app.mainId });
}

// Clicks an element and waits for what the click brings; when that does not come (a click that a
// busy app lost), clicks once more.
async function clickFor(app, css, effect, what) {
  for (let attempt = 1; ; attempt += 1) {
    await app.driver.click(css);
    try {
      return await waitFor(effect, { timeout: attempt < 2 ? 20000 : PATIENT, what });
    } catch (error) {
      if (attempt >= 2) throw error;
      note(`${what}: not seen 20 s after the click on ${css}; clicking again`);
    }
  }
}

const page = (app, body, ...args) => app.driver.run(body, ...args);
const started = [];
const profileDir = join(OUT, '..', 'demo-profile');
rmSync(profileDir, { recursive: true, force: true });
const env = { ...process.env, XDG_DATA_HOME: join(profileDir, 'data'), XDG_CONFIG_HOME: join(profileDir, 'config') };
mkdirSync(env.XDG_DATA_HOME, { recursive: true });
mkdirSync(env.XDG_CONFIG_HOME, { recursive: true });
const profile = { dir: profileDir, env };

let status = 0;
try {
  const svc = await startStandIn({ chat_piece_ms: 20, job_queued_ms: 800, job_running_ms: 1500 });
  started.push(() => svc.stop());
  const fx = await startFixture();
  started.push(() => fx.stop());
  installTestBrowser(profile);
  let app = await openApp({ env, log: join(LOGS, 'app.log') });
  started.push(() => app.close());

  current = 'sign-in';
  await waitFor(() => visible(app.driver, '#login-btn'), { timeout: PATIENT, what: 'the sign-in page' });
  await shot(app, 'sign-in');
  // The claim is held back until the wait has been saved: a quick browser would end it first.
  await svc.control.fault({ path: '/api/v1/desktop/claim', status: 404, error: 'not yet', times: null });
  current = 'waiting-for-browser';
  await clickFor(app, '#login-btn', () => visible(app.driver, '#login-code'), 'the confirmation code');
  await shot(app, 'waiting-for-browser');
  // After a long wait the pooled connection to the stand-in may have been closed: ask again.
  current = 'signed-in';
  await waitFor(() => svc.control.clearFaults(), { timeout: PATIENT, what: 'the claim to be let through' });
  await waitFor(() => visible(app.driver, '#app'), { timeout: PATIENT, what: 'the app after sign-in' });
  await shot(app, 'signed-in');

  current = 'chat';
  await page(app, `const input = document.getElementById('input');
    input.value = arguments[0]; input.dispatchEvent(new Event('input'));`, 'سلام! تاروین دسکتاپ چه کارهایی می‌کند؟');
  await clickFor(app, '#send', () => page(app, "return document.querySelector('#msgs .msg.user') !== null"), 'the message sent');
  await waitFor(() => page(app, "return document.querySelector('#msgs .msg.assistant') !== null && !document.getElementById('send').classList.contains('busy')"),
    { timeout: PATIENT, what: 'the reply' });
  await shot(app, 'chat');

  current = 'picture';
  await clickFor(app, '.tab[data-tab="image"]', () => page(app, "return document.querySelectorAll('#img-ratio button').length > 0"), 'the image maker');
  const prompt = await app.driver.find('#img-prompt');
  await app.driver.request('POST', `/session/${app.driver.session}/element/${prompt}/value`, { text: 'یک فنجان قهوه کنار پنجره' });
  await clickFor(app, '#img-go', () => page(app, "return document.querySelector('#img-out .job') !== null"), 'the picture job');
  await waitFor(() => page(app, "const img = document.querySelector('#img-out .job .thumb img'); return Boolean(img?.complete && img.naturalWidth > 0);"),
    { timeout: PATIENT, what: 'the picture' });
  await shot(app, 'picture');

  current = 'task-running';
  await clickFor(app, '.tab[data-tab="chat"]', () => visible(app.driver, '#input'), 'the chat');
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
  await save('task-running');
  current = 'task-done';
  await untilCard(app, (c) => c.state === 'done', 'the task done');
  await fx.until((s) => s.entry === 'سلام از تاروین', 'the text in the window', PATIENT);
  await shot(app, 'task-done');

  // The same profile, conversations and key again, with the desktop's theme set to dark.
  current = 'dark';
  started.pop();
  await app.close();
  app = await openApp({ env: { ...env, GTK_THEME: 'Adwaita:dark' }, log: join(LOGS, 'app.log') });
  started.push(() => app.close());
  await waitFor(() => visible(app.driver, '#conv-list .conv'), { timeout: PATIENT, what: 'the conversations' });
  await clickFor(app, '#conv-list .conv .t', () => page(app, "return document.querySelector('#msgs .msg.assistant') !== null"), 'the conversation');
  await waitFor(() => page(app, "return matchMedia('(prefers-color-scheme: dark)').matches"), { timeout: PATIENT, what: 'the dark theme' });
  await shot(app, 'dark');
  console.log(`screenshots of each stage: ${OUT}`);
} catch (error) {
  note(`stage ${current}: ${error.stack ?? error}`);
  const seen = join(OUT, `${String(stage + 1).padStart(2, '0')}-${current}-failed.png`);
  try { screenshot(seen); } catch { /* no desktop left to show */ }
  console.log(`the demo stopped at stage "${current}": ${String(error.message ?? error).split('\n')[0]}`);
  console.log(`what happened: ${DEMO_LOG}; the screen then: ${seen}; the app's own messages: ${join(LOGS, 'app.log')}`);
  status = 1;
} finally {
  for (const stop of started.reverse()) await stop().catch((e) => note(`clean-up: ${e.stack ?? e}`));
  rmSync(profileDir, { recursive: true, force: true });
}
process.exit(status);
