// Whether an action waits for the person's yes, and asking for it.
import { CLICKS, MESSENGER, SENSITIVE, isEnter } from './patterns.js';
import { confirmText, text } from './safety.js';
import { DLG } from './texts.js';

// Only the service's own request, the name on screen under a click and Enter in a messenger
// count; the service's words for its aim (`target`) never do.
export async function needsYes(host, answer, a, cap) {
  let need = answer?.needs_confirm === true;
  let el = null;
  if (CLICKS.has(a.type)) {
    // Always asked, since the element's name goes into the question.
    el = await host.invoke('inspect', { x: a.x, y: a.y }).catch(() => null);
    if (SENSITIVE.test(text(el?.name))) need = true;
  }
  if (a.type === 'key' && isEnter(a.keys) && MESSENGER.test(`${text(cap.app)} ${text(cap.title)}`)) need = true;
  return { need, el };
}

// Answers null when no yes is needed, else the person's answer (false also after a stop).
export async function confirmStep(ctx, answer, a, cap) {
  const { need, el } = await needsYes(ctx.host, answer, a, cap);
  if (!need) return null;
  await ctx.quiet('remember_front');
  const yes = await ctx.dialog({
    title: DLG.confirm.title,
    text: confirmText(a, el),
    shot: { jpeg: cap.jpeg, w: cap.width, h: cap.height, a },
    yes: DLG.confirm.yes,
    no: DLG.confirm.no,
  });
  await ctx.quiet('restore_front');
  return yes === true;
}
