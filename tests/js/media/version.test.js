import { test } from 'node:test';
import assert from 'node:assert/strict';
import { isNewer } from '../../../ui/main/js/version.js';

test('a version is newer by the first of its first three parts that differs', () => {
  const cases = [
    ['0.4.1', '0.4.0', true],
    ['0.4.0', '0.4.0', false],
    ['0.4.0', '0.4.1', false],
    ['0.10.0', '0.9.9', true],
    ['0.9.9', '0.10.0', false],
    ['1.0', '0.9.9', true],
    ['0.4', '0.4.0', false],
    ['1', '0.99.99', true],
    ['0.4.0.1', '0.4.0', false],
    ['0.4.1.0', '0.4.0.9', true],
    ['0.5.0-beta', '0.5.0', false],
    ['0.5.1-beta', '0.5.0', false],
    ['0.5.x', '0.4.9', true],
    ['beta.1.0', '0.1.0', false],
    ['', '0.0.0', false],
    [undefined, '0.4.0', false],
    ['1.2.3', 'garbage', true],
  ];
  for (const [latest, current, newer] of cases) {
    assert.equal(isNewer(latest, current), newer, `${latest} against ${current}`);
  }
});
