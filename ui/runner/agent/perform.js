// Performing an action through the host. The host's guard checks every input event against the
// desktop as it is when the event goes out, and may refuse what the page's own checks let
// through; its refusal becomes the question or the hand-over the page would have shown itself.
import { askYes } from './confirm.js';
import { pressesSeveral } from './patterns.js';
import { describe, text } from './safety.js';
import { stopFor, stopping } from './state.js';
import { BLOCKED_APP_REASON, DLG, RESULT, SENSITIVE_REST_REASON, UNCHECKED_REASON } from './texts.js';

const KINDS = new Set(['ask', 'hand_over']);

// The guard's refusal in a `perform` answer, or null for an action performed. `done` is the
// host's sentence for what the action did before it was stopped (empty for nothing).
export function refusalOf(out) {
  if (!out || typeof out !== 'object' || !KINDS.has(out.refused)) return null;
  return { kind: out.refused, reason: text(out.reason), name: text(out.name), role: text(out.role), done: text(out.done) };
}

// The hand-over for a refusal: a terminal or password store, a password field, a control that
// sends, pays or deletes reached half way through, or a desktop that could not tell in time
// where the input would go.
export function handOverDialog(no) {
  if (no.reason === 'blocked_app') return { ...DLG.blocked, text: BLOCKED_APP_REASON(no.name) };
  if (no.reason === 'password') return { ...DLG.handover };
  if (no.kind === 'ask') return { ...DLG.handover, text: SENSITIVE_REST_REASON(no.name) };
  return { ...DLG.handover, text: UNCHECKED_REASON };
}

// What the service hears after a refusal: what was done before it, then what came of it.
export const afterRefusal = (no, what) => (no.done ? `${no.done} ${what}` : what);

// face: the window's controls (faceOps).
export function performOps({ S, host, face }) {
  const perform = (a, yes) => host.invoke('perform', { action: a, ...(yes ? { confirmed: true } : {}) });

  // Performs `a`, confirmed only when the person said yes to it. Answers the result for the
  // service, or null when the task stops, or a pause came while the person was asked.
  async function performAction(a, confirmed, cap) {
    let out = await perform(a, confirmed);
    let no = refusalOf(out);
    // Performed again, an action repeats from its start what it did before the refusal (the text
    // typed, the keys of a combination before the one asked about): such an action is handed
    // over instead.
    const began = no && (no.done !== '' || (a.type === 'key' && pressesSeveral(a.keys)));
    if (no?.kind === 'ask' && !confirmed && !began) {
      const sends = no.reason === 'messenger' && a.type === 'type';
      const yes = await askYes(face, a, { name: no.name, role: no.role }, cap, sends);
      if (stopping(S) || S.phase === 'paused') return null;
      if (!yes) return RESULT.declined;
      face.barText(describe(a));
      out = await perform(a, true);
      no = refusalOf(out);
    }
    if (!no) return out;
    const go = await face.dialog(handOverDialog(no));
    if (go !== true) {
      stopFor(S, 'user');
      return null;
    }
    return afterRefusal(no, no.reason === 'blocked_app' ? RESULT.blockedDone : RESULT.handedOver);
  }

  return { performAction };
}
