// Lasting values of the page, each kept as JSON text under its key; reads that fail or find
// no readable value fall back, writes that fail answer false.
// The relative path reaches /shared/ as served and ui/shared/ in the source tree alike.
import { createStore } from '../../shared/store.js';

const text = createStore(() => globalThis.localStorage);

export const store = {
  get(key, fallback) {
    const stored = text.get(key);
    if (stored == null) return fallback;
    try {
      return JSON.parse(stored);
    } catch {
      return fallback;
    }
  },
  set(key, value) {
    let json;
    try {
      json = JSON.stringify(value);
    } catch {
      return false;
    }
    return text.set(key, json);
  },
};
