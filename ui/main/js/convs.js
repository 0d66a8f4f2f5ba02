// Conversation rules that need no page: identifiers, titles, the stored cut, the history
// sent with a chat request, and the order of model lists.
import { PLACEHOLDER } from './stored-convs.js';

const KEPT_CONVS = 60;
const TITLE_UNITS = 60;
const HISTORY = 24;

export function newId(now = Date.now(), random = Math.random()) {
  return now.toString(36) + random.toString(36).slice(2, 7);
}

// Counted in UTF-16 code units, as the stored titles have always been.
export function titleOf(text) {
  return String(text).slice(0, TITLE_UNITS);
}

export function keptConvs(convs) {
  return convs.slice(0, KEPT_CONVS);
}

// A reply without text (cut off before its first piece) says nothing the service could use.
const saysNothing = (m) => m.role === 'assistant'
  && (!m.content || (m.interrupted && m.content === PLACEHOLDER));

// Task entries, replies without text and the reply being written are never sent; earlier task
// goals are plain user messages and belong to the history.
export function chatHistory(messages, reply) {
  return messages
    .filter((m) => m.kind !== 'task' && m !== reply && !saysNothing(m))
    .slice(-HISTORY)
    .map(({ role, content }) => ({ role, content }));
}

const collator = new Intl.Collator('fa');

export function recommendedModels(data) {
  const list = Array.isArray(data) ? data.filter((m) => m && m.recommended) : [];
  return list.sort((a, b) => (Number(!!b.default) - Number(!!a.default))
    || collator.compare(String(a.name ?? ''), String(b.name ?? '')));
}
