// Lasting values of the page, each kept as JSON text under a plain local storage key.
// Storage may be missing, refuse access or be full: reads fall back, writes are dropped.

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
    try {
      storage()?.setItem(key, JSON.stringify(value));
    } catch {
      // A full or unavailable storage keeps the value in memory only.
    }
  },
};
