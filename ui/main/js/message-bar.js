// The buttons under each message, and the look of a failed reply. They carry their action in
// data-act; message-actions.js does the work.
import { esc } from './format.js';
import { icon } from './icons.js';

export const COSTS = 'مثل هر پیام، اعتبار مصرف می‌کند';

const BUTTONS = {
  copy: ['copy', 'کپی متن'],
  edit: ['edit', 'ویرایش و فرستادن دوباره'],
  regenerate: ['refresh', `پاسخ دوباره؛ ${COSTS}`],
};

function button(act) {
  const [name, label] = BUTTONS[act];
  return `<button class="icon-btn" data-act="${act}" title="${label}" aria-label="${label}">${icon(name)}</button>`;
}

// A task goal is sent again as a task, never from here; so the person's message right before a
// task card has no edit. Only the last reply can be asked again, and one that failed has its
// retry beside its failure instead.
function actsOf(m, messages) {
  const at = messages.indexOf(m);
  if (m.role === 'user') return messages[at + 1]?.kind === 'task' ? ['copy'] : ['copy', 'edit'];
  const acts = m.content ? ['copy'] : [];
  if (at === messages.length - 1 && !m.error) acts.push('regenerate');
  return acts;
}

// Nothing for a message that offers no action.
export function actionBar(m, messages) {
  const acts = actsOf(m, messages);
  if (!acts.length) return null;
  const bar = document.createElement('div');
  bar.className = 'acts';
  bar.setAttribute('role', 'group');
  bar.setAttribute('aria-label', 'کارهای پیام');
  bar.innerHTML = acts.map(button).join('');
  return bar;
}

export function failureEl(m, last) {
  const el = document.createElement('div');
  el.className = 'msg-error';
  el.innerHTML = `${icon('alert')}<span class="msg-error-text">${esc(m.error)}</span>`
    + (last ? `<button class="btn small" data-act="retry" title="${COSTS}">${icon('refresh')}دوباره امتحان کن</button>` : '');
  return el;
}
