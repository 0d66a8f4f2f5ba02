// Pure safety helpers: which windows are the person's, and the Persian words for actions.
import { BLOCKED_APP, PAYMENT_TITLE, hits } from './patterns.js';
import { BLOCKED_APP_REASON, BLOCKED_PAGE_REASON, CONFIRM, DESCRIBE } from './texts.js';

export const text = (v) => (typeof v === 'string' ? v : '');

// Cut to n UTF-16 code units, as the page counts a string's length.
export function clip(s, n) {
  const t = text(s);
  return t.length > n ? `${t.slice(0, n)}…` : t;
}

export function blockedReason(cap) {
  const app = text(cap?.app);
  if (hits(BLOCKED_APP, app)) return BLOCKED_APP_REASON(app);
  if (hits(PAYMENT_TITLE, text(cap?.title))) return BLOCKED_PAGE_REASON;
  return null;
}

const WITH_TARGET = ['click', 'double_click', 'right_click', 'move', 'drag', 'scroll'];

export function describe(a) {
  const target = text(a?.target) ? `: ${clip(a.target, 60)}` : '';
  const type = a?.type;
  if (WITH_TARGET.includes(type)) return DESCRIBE[type] + target;
  if (type === 'type') return `${DESCRIBE.type}${clip(a.text, 40)}»`;
  if (type === 'key') return DESCRIBE.key + text(a.keys) + target;
  if (type === 'wait') return DESCRIBE.wait;
  return DESCRIBE.other;
}

// The confirmation dialog's text for action `a` and the element `el` under its point (or null);
// `sends` says that typing the text sends it (a line break in a messaging app).
export function confirmText(a, el, sends = false) {
  const name = text(el?.name);
  const what = text(a?.target) || name;
  if (a?.type === 'type') {
    const lines = [CONFIRM.typeLead, `«${text(a.text)}»`];
    if (what) lines.push(CONFIRM.typeWhere + what);
    if (sends) lines.push(CONFIRM.typeSends);
    return lines.join('\n');
  }
  if (a?.type === 'key') {
    return CONFIRM.keyLead + text(a.keys) + CONFIRM.keyTail + (what ? ` (${what})` : '') + CONFIRM.keyWarn;
  }
  const lines = [CONFIRM.otherLead + describe(a)];
  if (name && name !== a?.target) lines.push(`${CONFIRM.elementLead}${name}»)`);
  lines.push(CONFIRM.otherWarn);
  return lines.join('\n');
}
