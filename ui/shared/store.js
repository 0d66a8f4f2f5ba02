// A page's lasting values as text under plain local storage keys. Storage may be missing, refuse
// access or be full: a failed read counts as nothing stored and a failed write is dropped,
// answering false.
export function createStore(getStorage) {
  const storage = () => {
    try {
      return getStorage() ?? null;
    } catch {
      return null;
    }
  };
  return {
    get(key) {
      try {
        return storage()?.getItem(key) ?? null;
      } catch {
        return null;
      }
    },
    set(key, value) {
      const target = storage();
      if (!target) return false;
      try {
        target.setItem(key, value);
        return true;
      } catch {
        return false;
      }
    },
  };
}
