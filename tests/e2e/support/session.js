// One run of the app under WebKitWebDriver, ended by its own process ids. The session drives the
// main page. The runner's view is made related to the main view, so it is under the same
// automation: the session reads the runner page too, and the tests press its buttons the way a
// person does, with the pointer.
import { spawnSync } from 'node:child_process';
import { closeSync, mkdirSync, mkdtempSync, openSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { isAbsolute, join, resolve } from 'node:path';
import { APP } from './app.js';
import { alive, disown, own } from './procs.js';
import { Driver } from './webdriver.js';
import { waitFor } from './wait.js';
import { run, windowInfo, windowsWithRole } from './x11.js';

// The app is started by the driver, so it is the driver's child running the binary.
function childApp(parent, binary) {
  const out = spawnSync('pgrep', ['-P', String(parent)], { encoding: 'utf8' }).stdout.trim();
  for (const pid of out ? out.split('\n').map(Number) : []) {
    const cmd = spawnSync('ps', ['-o', 'args=', '-p', String(pid)], { encoding: 'utf8' }).stdout.trim();
    if (cmd.startsWith(binary)) return pid;
  }
  return null;
}

// A profile of the app's own in a new folder: local storage under `data` (XDG_DATA_HOME), and
// settings such as the URL handlers under `config` (XDG_CONFIG_HOME) when asked. The Secret
// Service is the desktop's, shared by every run.
export function newProfile(name, { config = false } = {}) {
  const dir = mkdtempSync(join(tmpdir(), `tarvin-e2e-${name}-`));
  const env = { ...process.env, XDG_DATA_HOME: join(dir, 'data') };
  mkdirSync(env.XDG_DATA_HOME);
  if (config) {
    env.XDG_CONFIG_HOME = join(dir, 'config');
    mkdirSync(env.XDG_CONFIG_HOME);
  }
  return { dir, env, remove: () => rmSync(dir, { recursive: true, force: true }) };
}

export const LOGS = resolve('test-output/e2e/logs');

// `log` names the file under test-output/e2e/logs that keeps what the app writes, or is that
// file's absolute path; `binary` is the app's build to run.
export async function openApp({ env = process.env, args = [], log = 'app', binary = APP } = {}) {
  mkdirSync(LOGS, { recursive: true });
  const output = openSync(isAbsolute(log) ? log : join(LOGS, `${log}.log`), 'a');
  const driver = await Driver.start({ env, output });
  closeSync(output);
  let pid = null;
  try {
    await driver.open(binary, args);
    pid = own(await waitFor(() => childApp(driver.process.pid, binary), { what: 'the app process' }));
    const mainId = await waitFor(() => windowsWithRole('main')[0], { what: 'the main window' });
    const agentId = await waitFor(() => windowsWithRole('agent')[0], { what: 'the runner window' });
    const mainHandle = await driver.request('GET', `/session/${driver.session}/window`);
    // Before any task the runner's is the only other view (the frame pieces come with a task).
    const runnerHandle = await waitFor(async () => (await driver.windowHandles()).find((h) => h !== mainHandle),
      { what: 'the runner page' });
    const runnerUrl = (await driver.url()).replace(/[^/]*$/, 'agent.html');
    const app = {
      driver,
      pid,
      mainId,
      agentId,
      // Runs `body` in the runner page, then comes back to the main page. The runner's page loads
      // with its first event: a journey that speaks to it before any task loads it the same way.
      // A page the app has begun to load is waited for, never loaded again.
      async inRunner(body, ...args) {
        await driver.switchTo(runnerHandle);
        try {
          const page = `return { blank: location.href === 'about:blank',
            ready: typeof window.host?.invoke === 'function' && document.readyState === 'complete' }`;
          if ((await driver.run(page)).blank) {
            await driver.request('POST', `/session/${driver.session}/url`, { url: runnerUrl });
          }
          await waitFor(async () => (await driver.run(page)).ready, { what: 'the runner page loaded' });
          return await driver.run(body, ...args);
        } finally {
          await driver.switchTo(mainHandle);
        }
      },
      async close() {
        await driver.stop();
        if (alive(pid)) process.kill(pid, 'SIGTERM');
        await waitFor(() => !alive(pid), { what: `the app (pid ${pid}) to end` });
        disown(pid);
        // A new copy must not find this one still holding its name (it would hand over and end).
        await waitFor(() => windowsWithRole('main').length === 0, { what: 'the main window to go' });
      },
    };
    return app;
  } catch (error) {
    // A start that failed half-way leaves nothing behind for the next test to find.
    await driver.stop();
    if (pid && alive(pid)) process.kill(pid, 'SIGKILL');
    throw error;
  }
}

// Reads the main page.
export const visible = (driver, css) => driver.run(`const el = document.querySelector(arguments[0]);
  return Boolean(el && el.getClientRects().length > 0);`, css);

export const textOf = (driver, css) => driver.run(`const el = document.querySelector(arguments[0]);
  return el ? el.textContent : null;`, css);

// Waits until the main page's start-up is over (it shows the sign-in or the app). A key left in
// the keyring by an earlier test is unknown to this test's stand-in, and the 401 it gets clears
// the stored key: a key stored before that would be cleared with it.
export const startedUp = (app) =>
  waitFor(async () => (await visible(app.driver, '#login')) || visible(app.driver, '#app'), { what: 'the start-up' });

// Stores the key in the Secret Service through the app and enters with it, as after a sign-in.
export async function enterWithKey(app, key) {
  await startedUp(app);
  const stored = await app.driver.invoke('key_set', { key });
  if (stored.error) throw new Error(`key_set: ${stored.error}`);
  await app.driver.request('POST', `/session/${app.driver.session}/refresh`, {});
  await waitFor(() => app.driver.run("return document.querySelectorAll('#chat-model option').length > 0"),
    { what: 'the app to enter' });
}

// What the runner window shows: its face, the bar's words, and the open dialog with the positions
// of its buttons in the page, whose pixels are `scale` root pixels each.
export async function runnerView(app) {
  const page = await app.inRunner(`
    const $ = (id) => document.getElementById(id);
    const shown = (el) => el.getClientRects().length > 0;
    const rect = (el) => { const r = el.getBoundingClientRect(); return { x: r.x + r.width / 2, y: r.y + r.height / 2, disabled: el.disabled }; };
    const buttons = {};
    for (const id of ['bar-stop', 'bar-resume', 'dlg-yes', 'dlg-no']) if (shown($(id))) buttons[id] = rect($(id));
    return {
      scale: window.devicePixelRatio,
      mode: document.body.dataset.mode,
      bar: $('bar-text').textContent,
      paused: document.body.classList.contains('paused'),
      title: $('dlg-title').textContent,
      text: $('dlg-text').hidden ? '' : $('dlg-text').textContent,
      yes: $('dlg-yes').textContent,
      no: $('dlg-no').textContent,
      picture: !$('dlg-canvas').hidden,
      buttons,
    };`);
  const win = windowInfo(app.agentId);
  return { ...page, window: win };
}

// Presses one of the runner's buttons with the pointer, as a person does: points at it, and
// clicks a moment later (the activity watcher has seen the pointer arrive by then). A button that
// takes input only after a while (a confirmation's yes) is waited for. The move is not waited for
// with `--sync`, which waits for the pointer to leave where it was and so, with the pointer
// already on the button (pressed before), until something else moves it; the server takes the
// move and the click in the order they are sent.
export async function pressRunner(app, id) {
  let view = await runnerView(app);
  if (!view.buttons[id]) throw new Error(`the runner shows no ${id}: ${JSON.stringify(view)}`);
  view = await waitFor(async () => { const v = await runnerView(app); return !v.buttons[id]?.disabled && v; },
    { what: `${id} to take input` });
  const at = view.buttons[id];
  const x = Math.round(view.window.x + at.x * view.scale);
  const y = Math.round(view.window.y + at.y * view.scale);
  run('xdotool', ['mousemove', String(x), String(y), 'sleep', '0.3', 'click', '1']);
}

// Waits until the main page has drawn a fresh frame (after the window was mapped again).
export const painted = (driver) =>
  driver.run('await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))); return true;');
