// The conversations as local storage holds them. What is read may come from an older page, a
// crash or a hand edit: entries of the wrong shape are dropped or repaired, the rest is kept.
// What is written never holds an empty reply, and a storage too small for the whole history
// gets the oldest conversations trimmed first.

// The stored text of a reply that had no text yet when it was stored.
export const PLACEHOLDER = '…';

const isRecord = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);
const textOr = (v, fallback = '') => (typeof v === 'string' ? v : fallback);

function readTask(m) {
  return {
    ...m,
    tid: typeof m.tid === 'string' || typeof m.tid === 'number' ? String(m.tid) : '',
    goal: textOr(m.goal),
    state: textOr(m.state),
    steps: Array.isArray(m.steps) ? m.steps.filter((s) => typeof s === 'string') : [],
    summary: textOr(m.summary),
  };
}

// A reply stored empty without a failure, or stored while it streamed, was cut off: it shows
// as interrupted. A failure is a text or nothing.
function readReply(m) {
  const { streaming, error, ...rest } = m;
  const failure = textOr(error);
  if (failure) rest.error = failure;
  const content = textOr(m.content);
  if ((content === '' && !failure) || m.interrupted === true) {
    return { ...rest, content: content || PLACEHOLDER, interrupted: true };
  }
  return { ...rest, content };
}

export function readMessage(m) {
  if (!isRecord(m)) return null;
  if (m.kind === 'task') return readTask(m);
  if (m.role === 'assistant') return readReply(m);
  if (m.role === 'user' && typeof m.content === 'string') return { ...m };
  return null;
}

function readConv(c) {
  if (!isRecord(c) || typeof c.id !== 'string' || c.id === '' || !Array.isArray(c.messages)) return null;
  return {
    ...c,
    title: textOr(c.title),
    model: textOr(c.model),
    messages: c.messages.map(readMessage).filter(Boolean),
  };
}

export function readConvs(value) {
  if (!Array.isArray(value)) return [];
  const seen = new Set();
  const convs = [];
  for (const raw of value) {
    const conv = readConv(raw);
    if (!conv || seen.has(conv.id)) continue;
    seen.add(conv.id);
    convs.push(conv);
  }
  return convs;
}

// The conversations at an entry into the app. Storage is read at the first entry of a run
// only: after a sign-out and a new sign-in, memory holds the reply still streaming and the
// task still running, and what storage holds is older (or was never written when it was full).
export function convsAtEntry(memory, readStored) {
  return memory ?? readConvs(readStored());
}

// The copy to store: a reply still streaming goes with what it has so far, marked so that a
// crash before its end reads as an interrupted reply.
export function storedConvs(convs) {
  return convs.map((c) => (c.messages.some((m) => m.streaming) ? {
    ...c,
    messages: c.messages.map((m) => {
      if (!m.streaming) return m;
      const { streaming, ...rest } = m;
      return { ...rest, content: m.content || PLACEHOLDER, interrupted: true };
    }),
  } : c));
}

const TRIMMED_KEEP = 2;

// Ever smaller copies: first the oldest 1, 2, 4, … conversations keep only their last two
// messages, then the oldest 1, 2, 4, … are left out; the newest conversation stays whole.
export function* trimmedCopies(convs) {
  const n = convs.length;
  const counts = [];
  for (let k = 1; k < n; k *= 2) counts.push(k);
  if (n > 1 && counts.at(-1) !== n - 1) counts.push(n - 1);
  const trim = (c) => ({ ...c, messages: c.messages.slice(-TRIMMED_KEEP) });
  for (const k of counts) yield [...convs.slice(0, n - k), ...convs.slice(n - k).map(trim)];
  for (const k of counts) yield convs.slice(0, n - k).map((c, i) => (i === 0 ? c : trim(c)));
}

// `write` answers whether storage took the value. Answers false when even the smallest copy
// did not fit.
export function writeConvs(convs, write) {
  if (write(convs)) return true;
  for (const copy of trimmedCopies(convs)) {
    if (write(copy)) return true;
  }
  return false;
}
