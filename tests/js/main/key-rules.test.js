import { test } from 'node:test';
import assert from 'node:assert/strict';
import { comboOf, composing } from '../../../ui/main/js/key-rules.js';

test('shortcut names come from the key\'s place, or from the sign a layout types', () => {
  const cases = [
    [{ code: 'KeyN', key: 'n', ctrlKey: true }, 'ctrl+n'],
    [{ code: 'KeyN', key: 'د', ctrlKey: true }, 'ctrl+n'],
    [{ code: 'KeyN', key: 'n', metaKey: true }, 'ctrl+n'],
    [{ code: 'KeyK', key: 'ن', ctrlKey: true }, 'ctrl+k'],
    [{ code: 'KeyF', key: 'ب', ctrlKey: true }, 'ctrl+f'],
    [{ code: 'KeyC', key: 'C', ctrlKey: true, shiftKey: true }, 'ctrl+shift+c'],
    [{ code: 'Equal', key: '+', ctrlKey: true, shiftKey: true }, 'ctrl+='],
    [{ code: 'BracketRight', key: '+', ctrlKey: true }, 'ctrl+='],
    [{ code: 'NumpadSubtract', key: '-', ctrlKey: true }, 'ctrl+-'],
    [{ code: 'Digit0', key: '۰', ctrlKey: true }, 'ctrl+0'],
    [{ code: 'Comma', key: 'و', ctrlKey: true }, 'ctrl+,'],
    [{ code: 'KeyN', key: 'n' }, ''],
    [{ code: 'KeyN', key: 'n', ctrlKey: true, altKey: true }, ''],
    [{ code: 'KeyQ', key: 'q', ctrlKey: true }, ''],
  ];
  for (const [event, want] of cases) assert.equal(comboOf(event), want, JSON.stringify(event));
});

test('a key is part of a composition by its flag or by the input method\'s key code', () => {
  assert.equal(composing({ isComposing: true, keyCode: 78 }), true);
  assert.equal(composing({ isComposing: false, keyCode: 229 }), true);
  assert.equal(composing({ isComposing: false, keyCode: 78 }), false);
});
