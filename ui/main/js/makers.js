// The picture and video makers: model options, cost, and making a job.
import { $, setPressed } from './dom.js';
import { esc, faDigits } from './format.js';
import { store } from './store.js';
import { api } from './service.js';
import { modelOf } from './models.js';
import { toast } from './shell.js';
import { refreshMe } from './account.js';
import { jobEl, pollJob } from './jobs.js';
import { view } from './viewer.js';
import { onModels, onWire } from './hooks.js';
import {
  costLine, costOf, durationsOf, jobBody, pickDuration, pickRatio, ratiosOf,
} from './maker-rules.js';

const KINDS = {
  image: { prefix: 'img', amount: 'img-n', storeKey: 'm-image', path: 'images', empty: 'بنویس چه تصویری بسازم.' },
  video: { prefix: 'vid', amount: 'vid-dur', storeKey: 'm-video', path: 'videos', empty: 'بنویس چه ویدیویی بسازم.' },
};

const part = (kind, name) => $(`${KINDS[kind].prefix}-${name}`);
const selectedModel = (kind) => modelOf(kind, part(kind, 'model').value);
const selectedRatio = (kind) => part(kind, 'ratio').querySelector('button.on')?.dataset.r ?? null;

export function paintMakerOptions(kind) {
  const model = selectedModel(kind);
  const ratios = ratiosOf(kind, model);
  const on = ratios.indexOf(pickRatio(ratios, selectedRatio(kind)));
  part(kind, 'ratio').innerHTML = ratios.map((r, i) => `<button type="button" data-r="${esc(r)}"`
    + ` aria-pressed="${i === on}"${i === on ? ' class="on"' : ''}>${esc(faDigits(r))}</button>`).join('');
  if (kind === 'video') {
    const list = $('vid-dur');
    const durations = durationsOf(model);
    const kept = pickDuration(durations, list.value);
    list.innerHTML = durations.map((d) => `<option value="${esc(d)}">${esc(faDigits(String(d)))} ثانیه</option>`).join('');
    if (kept !== undefined) list.value = String(kept);
  }
  paintCost(kind);
}

export function paintCost(kind) {
  part(kind, 'cost').textContent = costLine(costOf(kind, selectedModel(kind), $(KINDS[kind].amount).value));
}

// The prompt stays in its field for another try.
export async function make(kind) {
  const k = KINDS[kind];
  const field = part(kind, 'prompt');
  const prompt = field.value.trim();
  if (!prompt) {
    field.focus();
    toast(k.empty);
    return;
  }
  const model = part(kind, 'model').value;
  store.set(k.storeKey, model);
  const body = jobBody(kind, { model, prompt, amount: $(k.amount).value, ratio: selectedRatio(kind) });
  const go = part(kind, 'go');
  go.disabled = true;
  try {
    const job = await api(`/api/v1/${k.path}`, { method: 'POST', body });
    part(kind, 'out').prepend(jobEl(job));
    if (job?.id != null) pollJob(job.id, job.status);
    refreshMe();
  } catch (e) {
    toast(e?.message ?? String(e));
  } finally {
    go.disabled = false;
  }
}

function wireMaker(kind) {
  part(kind, 'model').addEventListener('change', () => paintMakerOptions(kind));
  $(KINDS[kind].amount).addEventListener('change', () => paintCost(kind));
  part(kind, 'ratio').addEventListener('click', (e) => {
    const b = e.target.closest('button[data-r]');
    if (!b) return;
    for (const other of part(kind, 'ratio').querySelectorAll('button')) setPressed(other, other === b);
  });
  part(kind, 'go').addEventListener('click', () => make(kind));
  part(kind, 'out').addEventListener('click', (e) => {
    const t = e.target.closest('.thumb');
    if (t) view(t.dataset.asset, t.dataset.type, t.getAttribute('aria-label'));
  });
}

onWire(() => {
  wireMaker('image');
  wireMaker('video');
});
onModels(() => {
  paintMakerOptions('image');
  paintMakerOptions('video');
});
