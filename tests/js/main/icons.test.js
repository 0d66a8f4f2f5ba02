import { test } from 'node:test';
import assert from 'node:assert/strict';
import { icon, ICON_NAMES } from '../../../ui/main/js/icons.js';

const NAMES = ['chat', 'image', 'video', 'grid', 'settings', 'plus', 'send', 'stop', 'monitor',
  'download', 'x', 'wallet', 'logout', 'external', 'sparkle', 'trash', 'refresh', 'play', 'menu',
  'copy', 'check', 'edit', 'alert', 'keyboard', 'pin'];

test('the set holds every icon the page names, each with a drawing', () => {
  assert.deepEqual([...ICON_NAMES].sort(), [...NAMES].sort());
  for (const name of NAMES) assert.match(icon(name), /<(path|rect|circle) /, name);
});

test('an icon is a stroked 24 by 24 drawing hidden from assistive technology', () => {
  const svg = icon('send');
  for (const part of ['class="i"', 'viewBox="0 0 24 24"', 'fill="none"', 'stroke="currentColor"',
    'stroke-width="1.8"', 'stroke-linecap="round"', 'stroke-linejoin="round"', 'aria-hidden="true"']) {
    assert.ok(svg.includes(part), part);
  }
  assert.match(icon('play'), /fill="currentColor"/);
});

test('a name outside the set gives an empty drawing', () => {
  for (const name of ['nope', 'constructor', '__proto__', undefined]) {
    assert.match(icon(name), /aria-hidden="true"><\/svg>$/);
  }
});
