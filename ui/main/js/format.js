// Text helpers for markup and for numbers shown to the person.

const ESC = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' };

export function esc(value) {
  return String(value ?? '').replace(/[&<>"']/g, (c) => ESC[c]);
}

const formats = new Map();

function numberFormat(digits) {
  let f = formats.get(digits);
  if (!f) {
    f = new Intl.NumberFormat('fa-IR', { maximumFractionDigits: digits });
    formats.set(digits, f);
  }
  return f;
}

// Missing, empty and non-numeric values all read as zero rather than "NaN" in Persian.
export function fa(value, digits = 1) {
  const n = Number(value ?? 0);
  return numberFormat(digits).format(Number.isFinite(n) ? n : 0);
}

const PERSIAN = '۰۱۲۳۴۵۶۷۸۹';

export function faDigits(text) {
  return String(text ?? '').replace(/[0-9]/g, (d) => PERSIAN[d]);
}
