// The one failure value of every service call, and the texts used when the service gives none.

export class ApiError extends Error {
  constructor(status, message) {
    super(message);
    this.name = 'ApiError';
    this.status = status;
  }
}

// The detail of anything thrown or rejected, for the model and the log: host commands reject
// with an Error carrying the failure's `kind`, service calls with an ApiError, the page's own
// faults with an Error.
export const errorText = (e) => (typeof e === 'string' ? e : e?.message ?? String(e));

// The person's words for each kind of host failure, shown when the host's text is not Persian.
const KIND_WORDS = new Map([
  ['refused', 'اجازه‌ی این کار داده نشد.'],
  ['unavailable', 'این کار الان ممکن نیست.'],
  ['lost', 'ارتباط با میزکار قطع شد.'],
  ['timed_out', 'جوابی به‌موقع نرسید.'],
  ['invalid', 'درخواست شکل درستی نداشت.'],
]);

const PERSIAN = /[\u0600-\u06ff]/;

// What the person reads of a failure. A host failure whose text has no Persian (a platform's
// English detail) reads as the words of its kind, so that no English text reaches the
// right-to-left view; every other text stands as it is.
export function errorWords(e) {
  const text = errorText(e);
  const words = KIND_WORDS.get(e?.kind);
  return words && !PERSIAN.test(text) ? words : text;
}

export const NO_ANSWER_MESSAGE = 'اتصال به تاروین برقرار نشد؛ اینترنت را بررسی کن.';

// Statuses stay in Latin digits: the person may quote them to support.
export const apiFallback = (status) => `خطای ${status} از سرور تاروین`;
export const chatFallback = (status) => `خطای ${status}`;

// The service's own words for a failure: an `error` text, or an object carrying a `message` text.
// Anything else (missing, empty, another type) counts as none.
export function serviceErrorText(body) {
  const error = body && typeof body === 'object' ? body.error : undefined;
  if (typeof error === 'string') return error;
  if (error && typeof error === 'object' && typeof error.message === 'string') return error.message;
  return '';
}

// A body that is not JSON (or is empty) reads as an empty object.
export function parseBody(text) {
  try {
    return JSON.parse(text);
  } catch {
    return {};
  }
}
