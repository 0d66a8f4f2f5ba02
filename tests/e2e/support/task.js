// Computer tasks from the chat: starting one as a person does, the task card, the runner's
// dialogs, and the windows a task puts up.
import { mkdirSync } from 'node:fs';
import { resolve } from 'node:path';
import { pressRunner, runnerView } from './session.js';
import { waitFor } from './wait.js';
import { screenshot, windowInfo, windowsWithRole } from './x11.js';

export const OUT = resolve('test-output/e2e');

// A screenshot of the whole desktop at a checkpoint of a journey.
export function checkpoint(name) {
  mkdirSync(OUT, { recursive: true });
  screenshot(`${OUT}/${name}.png`);
}

// A point of the screen as a share of the capture, which covers the whole (single) screen.
export const share = (v, total) => `${((v / total) * 100).toFixed(4)}%`;

export const CONSENT_TITLE = 'پیش از اولین کار با کامپیوتر';

// How long a task's next stage may take on a busy machine (2 shared cores) before a wait fails.
export const PATIENCE = 60000;

export async function startFromChat(app, goal) {
  const { driver } = app;
  await driver.click('#mode [data-mode="pc"]');
  await driver.run(`const input = document.getElementById('input');
    input.value = arguments[0];
    input.dispatchEvent(new Event('input'));`, goal);
  await driver.click('#send');
}

export async function card(app) {
  return app.driver.run(`const cards = document.querySelectorAll('#msgs .task');
    const el = cards[cards.length - 1];
    if (!el) return null;
    return {
      state: [...el.classList].find((c) => c !== 'task') ?? '',
      label: el.querySelector('.task-state').textContent,
      steps: [...el.querySelectorAll('.task-steps li')].map((li) => li.textContent),
      summary: el.querySelector('.task-sum')?.textContent ?? '',
      stop: Boolean(el.querySelector('[data-stop]')),
    };`);
}

export async function untilCard(app, check, what) {
  let last;
  try {
    return await waitFor(async () => { last = await card(app); return last && check(last) && last; }, { timeout: PATIENCE, what });
  } catch (e) {
    throw new Error(`the card: ${e.message}; it showed ${JSON.stringify(last)}`);
  }
}

export async function untilRunner(app, check, what) {
  let last;
  try {
    return await waitFor(async () => { last = await runnerView(app); return check(last) && last; }, { timeout: PATIENCE, what });
  } catch (e) {
    throw new Error(`the runner: ${e.message}; it showed ${JSON.stringify(last)}`);
  }
}

export const dialogShown = (v) => v.window.viewable && v.mode === 'dialog';

// The one-time consent comes before the first task of a profile; the person agrees to it.
export async function agreeToConsent(app) {
  await untilRunner(app, (v) => dialogShown(v) && v.title === CONSENT_TITLE, 'the consent');
  await pressRunner(app, 'dlg-yes');
}

// Which of the task's windows are up: the bar or dialog, and the four frame pieces.
export function taskWindows(app) {
  const frames = ['frame-t', 'frame-b', 'frame-l', 'frame-r'].map((role) => windowsWithRole(role)[0]);
  return {
    main: windowInfo(app.mainId).viewable,
    runner: windowInfo(app.agentId).viewable,
    frames: frames.filter((id) => id && windowInfo(id).viewable).length,
  };
}

// The step calls the stand-in received, oldest first.
export async function stepCalls(svc) {
  const log = await svc.control.log({ path: '/api/v1/agent/tasks/*', method: 'POST' });
  return log.filter((e) => e.path.endsWith('/step'));
}

// After a test: a task still running (the test failed half-way) is stopped, so the next test
// starts with an idle runner.
export async function settle(app) {
  const c = await card(app).catch(() => null);
  if (c?.state !== 'run') return;
  await app.driver.invoke('agent_stop');
  await untilCard(app, (x) => x.state !== 'run', 'the leftover task to end');
}
