// Lasting values of the page, each kept as JSON text under a plain local storage key.
// Storage may be missing, refuse access or be full: reads fall back, writes are dropped and
// answer false.

function storage() {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

export const store = {
  get(key, fallback) {
    try {
      const text = storage()?.getItem(key);
      return text == null ? fallback : JSON.parse(text);
    } catch {
      return fallback;
    }
  },
  set(key, value) {
    const target = storage();
    if (!target) return false;
    try {
      target.setItem(key, JSON.stringify(value));
      return true;
    } catch {
      return false;
    }
  },
};
