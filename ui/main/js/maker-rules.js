// The makers' choices that need no page: the ratios and durations a model offers, which of them
// stays selected when the model changes, the cost line and the body of a new job.
import { fa } from './format.js';

export const RATIOS = Object.freeze({
  image: Object.freeze(['1:1', '16:9', '9:16', '4:3', '3:4']),
  video: Object.freeze(['16:9', '9:16', '1:1']),
});
export const DURATIONS = Object.freeze([5, 8, 10]);
export const DEFAULT_COUNT = 1;
export const DEFAULT_DURATION = 5;
const MAX_RATIOS = 6;

const record = (value) => (value && typeof value === 'object' ? value : {});
const rate = (value) => (typeof value === 'number' && Number.isFinite(value) ? value : 0);

export function ratiosOf(kind, model) {
  const list = record(model).options?.aspect_ratios;
  return Array.isArray(list) && list.length > 0
    ? list.slice(0, MAX_RATIOS).map(String) : [...RATIOS[kind]];
}

// The ratio selected before stays when it is still offered; otherwise the first.
export function pickRatio(ratios, remembered) {
  return remembered != null && ratios.includes(remembered) ? remembered : ratios[0];
}

// A model's own list may end up empty when all of its entries are zero or not numbers.
export function durationsOf(model) {
  const list = record(record(model).options).durations;
  if (!Array.isArray(list) || list.length === 0) return [...DURATIONS];
  return list.map(Number).filter((n) => Number.isFinite(n) && n !== 0);
}

// `current` is the duration list's value as it stands (text); empty or zero keeps the first.
export function pickDuration(durations, current) {
  const kept = Number(current) || durations[0];
  return durations.includes(kept) ? kept : durations[0];
}

// The amount is the count list's value for pictures, the duration list's for videos.
export function costOf(kind, model, amount) {
  const credits = record(record(model).estimated_credits);
  return kind === 'image'
    ? rate(credits.per_image) * (Number(amount) || DEFAULT_COUNT)
    : rate(credits.per_second) * (Number(amount) || DEFAULT_DURATION);
}

export function costLine(cost) {
  return cost > 0 ? `حدود ${fa(cost)} اعتبار` : '';
}

// Without a selected ratio the service picks its own, so aspect_ratio is left out.
export function jobBody(kind, { model, prompt, amount, ratio }) {
  const body = kind === 'image'
    ? { model, prompt, n: Number(amount) || DEFAULT_COUNT }
    : { model, prompt, duration: Number(amount) || DEFAULT_DURATION };
  if (ratio) body.aspect_ratio = ratio;
  return body;
}
