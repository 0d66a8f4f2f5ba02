import { test, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { store } from '../../../ui/main/js/store.js';

function memoryStorage() {
  const items = new Map();
  return {
    getItem: (k) => (items.has(k) ? items.get(k) : null),
    setItem: (k, v) => { items.set(k, String(v)); },
    items,
  };
}

function useStorage(value) {
  Object.defineProperty(globalThis, 'localStorage', { value, configurable: true, writable: true });
}

afterEach(() => { delete globalThis.localStorage; });

test('values round-trip as JSON text under their key', () => {
  const storage = memoryStorage();
  useStorage(storage);
  store.set('convs', [{ id: 'a', messages: [] }]);
  assert.equal(storage.items.get('convs'), '[{"id":"a","messages":[]}]');
  assert.deepEqual(store.get('convs', []), [{ id: 'a', messages: [] }]);
  store.set('m-chat', 'gpt');
  assert.equal(store.get('m-chat', null), 'gpt');
});

test('reads fall back and writes are dropped when storage fails', async (t) => {
  const fallback = ['fallback'];
  const cases = {
    'missing key': () => useStorage(memoryStorage()),
    'text that does not parse': () => {
      const s = memoryStorage();
      s.items.set('k', '{not json');
      useStorage(s);
    },
    'no storage at all': () => {},
    'access refused': () => Object.defineProperty(globalThis, 'localStorage', {
      get() { throw new Error('SecurityError'); }, configurable: true,
    }),
    'storage full': () => useStorage({
      getItem: () => null,
      setItem: () => { throw new Error('QuotaExceededError'); },
    }),
  };
  for (const [name, arrange] of Object.entries(cases)) {
    await t.test(name, () => {
      arrange();
      assert.doesNotThrow(() => store.set('k2', { a: 1 }));
      assert.equal(store.get('k', fallback), fallback);
      delete globalThis.localStorage;
    });
  }
});
