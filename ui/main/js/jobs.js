// Job cards of the makers, and watching a job at the service until it has ended.
import { esc } from './format.js';
import { api } from './service.js';
import { refreshMe } from './account.js';
import { fillThumb, thumbButton } from './thumbs.js';
import { announce } from './announce.js';
import { jobNotice } from './notices.js';

export const STATE = Object.freeze({
  queued: 'در صف', running: 'در حال ساخت', done: 'آماده', failed: 'ساخته نشد',
});
const ENDED = new Set(['done', 'failed']);
const BUSY = new Set(['queued', 'running']);

export const POLL_ASKS = 400;
export const POLL_FAST_ASKS = 10;
export const POLL_FAST_MS = 2500;
export const POLL_SLOW_MS = 5000;

const record = (value) => (value && typeof value === 'object' ? value : {});
const text = (value) => (value == null ? '' : String(value));
const sleep = (ms) => new Promise((resolve) => { setTimeout(resolve, ms); });

export function jobEl(job) {
  const el = document.createElement('div');
  el.className = 'job';
  el.dataset.job = text(record(job).id);
  fillJob(el, job);
  return el;
}

// The card's whole content is drawn again from the record.
const stateLabel = (status) => (Object.hasOwn(STATE, status) ? STATE[status] : status);

export function fillJob(el, job) {
  const j = record(job);
  const status = text(j.status);
  const label = stateLabel(status);
  const failed = status === 'failed';
  let html = `<div class="job-head"><span class="job-prompt" title="${esc(j.prompt)}">${esc(j.prompt)}</span>`
    + `<span class="job-state${failed ? ' bad' : ''}">${BUSY.has(status) ? '<span class="spin"></span>' : ''}`
    + `${esc(label)}</span></div>`;
  if (failed && text(j.error)) html += `<p class="err job-err">${esc(j.error)}</p>`;
  el.innerHTML = html;
  const assets = Array.isArray(j.assets) ? j.assets : [];
  if (assets.length > 0) {
    const grid = document.createElement('div');
    grid.className = 'thumbs';
    for (const asset of assets) grid.append(thumbButton(record(asset).id, j.type, j.prompt));
    el.append(grid);
    for (const b of grid.children) fillThumb(b);
  }
}

function cardsOf(id) {
  return [...document.querySelectorAll('.job[data-job]')].filter((el) => el.dataset.job === id);
}

// A failed ask still counts. After the last ask the cards keep what they show. Each new status
// is announced once, with the prompt it belongs to.
export async function pollJob(id, status = '') {
  const key = text(id);
  let said = text(status);
  for (let i = 0; i < POLL_ASKS; i++) {
    await sleep(i < POLL_FAST_ASKS ? POLL_FAST_MS : POLL_SLOW_MS);
    let job;
    try {
      job = record(await api(`/api/v1/jobs/${encodeURIComponent(key)}`));
    } catch {
      continue;
    }
    for (const el of cardsOf(key)) fillJob(el, job);
    if (text(job.status) !== said) {
      said = text(job.status);
      announce(`${text(job.prompt)}: ${stateLabel(said)}`);
    }
    if (ENDED.has(job.status)) {
      jobNotice(job);
      refreshMe();
      return;
    }
  }
}

