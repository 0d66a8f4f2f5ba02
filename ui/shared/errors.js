// The one failure value of every service call, and the texts used when the service gives none.

export class ApiError extends Error {
  constructor(status, message) {
    super(message);
    this.name = 'ApiError';
    this.status = status;
  }
}

// The words of anything thrown or rejected: host commands reject with a text, service calls with
// an ApiError, the page's own faults with an Error.
export const errorText = (e) => (typeof e === 'string' ? e : e?.message ?? String(e));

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
