// The page's lasting values. Storage may be missing or refuse access: a failed read counts as
// nothing stored and a failed write is dropped.
export function createStore(getStorage) {
  return {
    get(key) {
      try {
        return getStorage()?.getItem(key) ?? null;
      } catch {
        return null;
      }
    },
    set(key, value) {
      try {
        getStorage()?.setItem(key, value);
      } catch { /* not remembered; asked again next time */ }
    },
  };
}
