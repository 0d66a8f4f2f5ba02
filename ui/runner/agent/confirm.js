// Whether an action waits for the person's yes, and asking for it.
import { CLICKS, MESSENGER, SENSITIVE, hasLineBreak, hits, pressesEnter } from './patterns.js';
import { confirmText, text } from './safety.js';
import { DLG } from './texts.js';

// Only the service's own request, the name on screen under a click and Enter in a messenger
// (pressed, or typed as a line break) count; the service's words for its aim (`target`) count
// only where the desktop cannot name what lies under a point (`namesElements` false: native
// windows on some Wayland desktops) and nothing was named there.
// `sends` tells that the yes is asked because typing the text sends it.
export async function needsYes(host, answer, a, cap, { namesElements = true } = {}) {
  let need = answer?.needs_confirm === true;
  let el = null;
  if (CLICKS.has(a.type)) {
    // Always asked, since the element's name goes into the question.
    el = await host.invoke('inspect', { x: a.x, y: a.y }).catch(() => null);
    const name = text(el?.name);
    if (hits(SENSITIVE, name)) need = true;
    if (!namesElements && !name && hits(SENSITIVE, text(a.target))) need = true;
  }
  const messenger = hits(MESSENGER, `${text(cap.app)} ${text(cap.title)}`);
  if (a.type === 'key' && pressesEnter(a.keys) && messenger) need = true;
  const sends = a.type === 'type' && hasLineBreak(a.text) && messenger;
  return { need: need || sends, el, sends };
}

// Asks the person's yes to action `a` through the window's controls `face` (faceOps), with `el`
// the element it reaches (or null); `sends` says that typing the text sends it. Answers true for
// a yes only (false also after a stop).
export async function askYes(face, a, el, cap, sends = false) {
  await face.quiet('remember_front');
  const yes = await face.dialog({
    title: DLG.confirm.title,
    text: confirmText(a, el, sends),
    shot: { jpeg: cap.jpeg, w: cap.width, h: cap.height, a },
    yes: DLG.confirm.yes,
    no: DLG.confirm.no,
    guarded: true,
  });
  await face.quiet('restore_front');
  return yes === true;
}

// Answers null when no yes is needed, else the person's answer (false also after a stop).
// `limits`: what computer control cannot do on this desktop (or null).
export async function confirmStep({ host, face, limits }, answer, a, cap) {
  const namesElements = limits?.element_names !== false;
  const { need, el, sends } = await needsYes(host, answer, a, cap, { namesElements });
  if (!need) return null;
  return askYes(face, a, el, cap, sends);
}
