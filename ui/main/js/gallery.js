// The gallery: the account's finished pictures and videos, each downloaded only when its
// thumbnail nears the visible part of the grid.
import { S } from './state.js';
import { $, setPressed } from './dom.js';
import { esc } from './format.js';
import { icon } from './icons.js';
import { api } from './service.js';
import { fillThumb, thumbButton } from './thumbs.js';
import { view } from './viewer.js';
import { onTab, onWire } from './hooks.js';

const LIMIT = 48;
const NEAR = '200px';
const KINDS = new Set(['image', 'video']);

// Only the newest load may draw the grid: a slow answer for an older filter is dropped.
let loadRun = 0;
let watcher = null;

const shown = (job) => job && typeof job === 'object' && job.status === 'done'
  && Array.isArray(job.assets) && job.assets.length > 0 && KINDS.has(job.type);

function emptyBlock(inner) {
  return `<div class="empty">${inner}</div>`;
}

export async function loadGallery() {
  const run = ++loadRun;
  const grid = $('gal');
  watcher?.disconnect();
  watcher = null;
  grid.innerHTML = emptyBlock('<span class="spin"></span>');
  let data;
  try {
    const filter = S.gal ? `&type=${encodeURIComponent(S.gal)}` : '';
    data = (await api(`/api/v1/jobs?limit=${LIMIT}${filter}`))?.data;
  } catch (e) {
    if (run === loadRun) grid.innerHTML = emptyBlock(`<p class="err">${esc(e?.message ?? String(e))}</p>`);
    return;
  }
  if (run !== loadRun) return;
  const jobs = Array.isArray(data) ? data.filter(shown) : [];
  if (jobs.length === 0) {
    grid.innerHTML = emptyBlock(`${icon('grid')}<p>هنوز چیزی نساخته‌ای. از «تصویر» یا «ویدیو» شروع کن.</p>`);
    return;
  }
  const thumbs = jobs.flatMap((job) => job.assets.map((a) => thumbButton(a?.id, job.type, job.prompt, { title: true })));
  grid.replaceChildren(...thumbs);
  watcher = new IntersectionObserver((entries, observer) => {
    for (const entry of entries) {
      if (!entry.isIntersecting) continue;
      observer.unobserve(entry.target);
      fillThumb(entry.target);
    }
  }, { root: grid, rootMargin: NEAR });
  for (const b of thumbs) watcher.observe(b);
}

function wireGallery() {
  const filter = $('gal-filter');
  filter.addEventListener('click', (e) => {
    const b = e.target.closest('button[data-f]');
    if (!b) return;
    S.gal = b.dataset.f;
    for (const other of filter.querySelectorAll('button[data-f]')) setPressed(other, other === b);
    loadGallery();
  });
  $('gal').addEventListener('click', (e) => {
    const t = e.target.closest('.thumb');
    if (t) view(t.dataset.asset, t.dataset.type, t.getAttribute('aria-label'));
  });
}

onWire(wireGallery);
onTab('gallery', loadGallery);
