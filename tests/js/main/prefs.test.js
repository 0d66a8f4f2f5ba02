import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readPrefs } from '../../../ui/main/js/prefs.js';

const DEFAULTS = { theme: 'system', text: 'normal', send: 'enter', notify: true, zoom: 100 };

test('stored preferences keep each value that is right and fall back for the others', () => {
  const cases = [
    [null, DEFAULTS],
    ['dark', DEFAULTS],
    [{ theme: 'dark', text: 'larger', send: 'ctrl-enter', notify: false, zoom: 150 },
      { theme: 'dark', text: 'larger', send: 'ctrl-enter', notify: false, zoom: 150 }],
    [{ theme: 'DARK', text: 'toString', send: 'Enter', notify: 0, zoom: 111 }, DEFAULTS],
    [{ zoom: '150', extra: 1 }, DEFAULTS],
  ];
  for (const [stored, want] of cases) assert.deepEqual(readPrefs(stored), want, JSON.stringify(stored));
});
