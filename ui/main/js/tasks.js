// Computer tasks in the chat: whether they are offered, starting one, the runner's progress
// reports shown as a task card, and stopping.
import { S } from './state.js';
import { $, show } from './dom.js';
import { esc } from './format.js';
import { icon } from './icons.js';
import { api } from './service.js';
import { errorWords, invoke, listen } from './host.js';
import { newId } from './convs.js';
import { ensureConv, saveConvs } from './conversations.js';
import { renderMsgs, scrollDown } from './messages.js';
import { paintSend, setMode } from './composer.js';
import { refreshMe } from './account.js';
import { announce } from './announce.js';
import { taskNotice } from './notices.js';
import { onEnter, onWire, setTaskCard, setTaskStarter } from './hooks.js';

export const MAX_TASK_STEPS = 80;

const LABELS = new Map([['run', 'در حال انجام'], ['done', 'انجام شد'], ['stopped', 'متوقف شد'], ['failed', 'انجام نشد']]);
const ENDINGS = new Map([['done', 'done'], ['failed', 'failed'], ['stopped', 'stopped']]);
const PC_OPEN = 'برای حساب تو باز است. در چت، «کار با کامپیوتر» را بزن و بگو چه کاری انجام بدهم.';
const PC_CLOSED = 'کار با کامپیوتر هنوز در حال آزمایش است و برای حساب تو باز نشده.';
const PREPARING = 'آماده می‌شوم…';
const STARTED = 'شروع شد';

const text = (v) => (typeof v === 'string' ? v : '');

// Only success or failure of the quote counts; a 401 has signed out inside api.
export async function checkComputer() {
  try {
    await api('/api/v1/agent/quote');
    S.pcAllowed = true;
  } catch {
    S.pcAllowed = false;
  }
  show('mode', S.pcAllowed);
  $('st-pc-state').textContent = S.pcAllowed ? PC_OPEN : PC_CLOSED;
  if (!S.pcAllowed) setMode('chat');
}

export async function startTask(goal) {
  const conv = ensureConv(goal);
  conv.messages.push({ role: 'user', content: goal });
  const entry = { kind: 'task', tid: newId(), goal, state: 'run', steps: [PREPARING], summary: '' };
  conv.messages.push(entry);
  S.task = entry;
  saveConvs();
  renderMsgs();
  paintSend();
  try {
    await invoke('agent_start', { goal, key: S.key });
  } catch (e) {
    finishTask({ type: 'error', text: errorWords(e) });
  }
}

export function onAgent(report) {
  const r = report && typeof report === 'object' ? report : {};
  const t = S.task;
  if (!t) return;
  if (r.type === 'started') {
    t.steps = [STARTED];
    paintTask(t);
  } else if (r.type === 'status') {
    const line = text(r.text);
    if (line && line !== t.steps.at(-1)) {
      t.steps.push(line);
      if (t.steps.length > MAX_TASK_STEPS) t.steps.shift();
    }
    paintTask(t);
  } else if (r.type === 'done' || r.type === 'error') {
    finishTask(r);
  }
}

export function finishTask(r) {
  const t = S.task;
  if (!t) return;
  // Only a task the service calls "done" is shown as done; a status the window does not know
  // is shown as stopped, with the words that came with it.
  t.state = r.type === 'error' ? 'failed' : ENDINGS.get(r.status) ?? 'stopped';
  t.summary = text(r.summary) || text(r.text);
  S.task = null;
  saveConvs();
  taskNotice(S.convs.find((c) => c.messages.includes(t)), t, LABELS.get(t.state));
  paintTask(t);
  paintSend();
  refreshMe();
}

// The card replaces its old self where it is shown, else joins the end of the list shown.
export function paintTask(t) {
  announceState(t);
  const list = $('msgs');
  const card = taskEl(t);
  const old = [...list.querySelectorAll('.task')].find((el) => el.dataset.tid === String(t.tid));
  if (old) old.replaceWith(card);
  else list.append(card);
  const steps = card.querySelector('.task-steps');
  if (steps) steps.scrollTop = steps.scrollHeight;
  scrollDown();
}

// Entries come from storage too, so every field is read defensively and escaped.
export function taskEl(t) {
  const state = text(t.state);
  const known = LABELS.has(state);
  const el = document.createElement('div');
  el.className = known ? `task ${state}` : 'task';
  el.dataset.tid = String(t.tid ?? '');
  const label = known ? LABELS.get(state) : '';
  const steps = Array.isArray(t.steps) ? t.steps.map(text) : [];
  const summary = text(t.summary);
  let html = `<div class="task-head"><span class="task-icon">${icon('monitor')}</span>`
    + `<div class="task-title"><b>کار با کامپیوتر</b><span class="muted small">${esc(t.goal)}</span></div>`
    + `<span class="task-state">${state === 'run' ? '<span class="spin"></span>' : ''}${label}</span></div>`;
  if (steps.length) html += `<ol class="task-steps">${steps.map((s) => `<li>${esc(s)}</li>`).join('')}</ol>`;
  if (summary) html += `<div class="task-sum">${esc(summary)}</div>`;
  if (state === 'run') {
    html += `<div class="task-foot"><button class="btn ghost small" data-stop>${icon('stop')}توقف</button></div>`;
  }
  el.innerHTML = html;
  return el;
}

// The task's state is said once at each change, the card's drawing aside.
const saidState = new WeakMap();
function announceState(t) {
  const state = text(t.state);
  if (!LABELS.has(state) || saidState.get(t) === state) return;
  saidState.set(t, state);
  announce(`کار با کامپیوتر: ${LABELS.get(state)}`);
}

// The window changes nothing itself on a stop: the card ends with the runner's last report.
function wireTasks() {
  listen('agent', (e) => onAgent(e?.payload));
  $('msgs').addEventListener('click', (e) => {
    if (e.target.closest('[data-stop]')) invoke('agent_stop').catch(() => {});
  });
}

onEnter(checkComputer);
onWire(wireTasks);
setTaskCard(taskEl);
setTaskStarter(startTask);
