// Desktop notices of finished work (a reply, a picture or video, a computer task), sent only
// while the person is elsewhere and wants them; activating one brings its conversation or job
// into view.
import { S } from './state.js';
import { invoke, listen } from './host.js';
import { pref } from './prefs.js';
import { openConv } from './conversations.js';
import { tab } from './shell.js';
import { onWire } from './hooks.js';

const TITLES = {
  reply: 'پاسخ تاروین آماده است',
  replyFailed: 'پاسخ تاروین نیامد',
  image: 'تصویر آماده است',
  video: 'ویدیو آماده است',
  imageFailed: 'تصویر ساخته نشد',
  videoFailed: 'ویدیو ساخته نشد',
};

export const inBackground = () => document.visibilityState === 'hidden' || !document.hasFocus();

function notice(kind, target, title, body) {
  if (!pref('notify') || !inBackground() || !target) return;
  invoke('notify', { kind, target: String(target), title, body: String(body ?? '') }).catch(() => {});
}

export function replyNotice(conv, reply) {
  notice('chat', conv.id, reply.error ? TITLES.replyFailed : TITLES.reply, conv.title);
}

export function jobNotice(job) {
  const kind = job.type === 'video' ? 'video' : 'image';
  notice(kind, job.id, TITLES[job.status === 'done' ? kind : `${kind}Failed`], job.prompt);
}

// `label` is the task card's own word for how the task ended.
export function taskNotice(conv, task, label) {
  notice('task', conv?.id, `کار با کامپیوتر: ${label}`, task.goal);
}

// A conversation deleted since shows nothing new; a job's card is looked for in its maker.
function openNotice(payload) {
  const { kind, target } = payload ?? {};
  if (kind === 'chat' || kind === 'task') {
    if (!S.convs.some((c) => c.id === target)) return;
    tab('chat');
    openConv(target);
  } else if (kind === 'image' || kind === 'video') {
    tab(kind);
    const card = [...document.querySelectorAll(`#pane-${kind} .job[data-job]`)].find((el) => el.dataset.job === target);
    if (!card) return;
    card.tabIndex = -1;
    card.scrollIntoView({ block: 'nearest' });
    card.focus();
  }
}

onWire(() => listen('notice-open', (e) => openNotice(e?.payload)));
