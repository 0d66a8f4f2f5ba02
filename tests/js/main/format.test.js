import { test } from 'node:test';
import assert from 'node:assert/strict';
import { esc, fa, faDigits } from '../../../ui/main/js/format.js';

test('esc replaces the five markup characters and reads nothing as empty', () => {
  assert.equal(esc(`<a href="x" title='y'>&amp;</a>`),
    '&lt;a href=&quot;x&quot; title=&#39;y&#39;&gt;&amp;amp;&lt;/a&gt;');
  assert.equal(esc(null), '');
  assert.equal(esc(undefined), '');
  assert.equal(esc(42), '42');
});

test('fa formats by the fa-IR locale', () => {
  const cases = [
    [[1500], '۱٬۵۰۰'],
    [[2.5], '۲٫۵'],
    [[0], '۰'],
    [[undefined], '۰'],
    [[null], '۰'],
    [[''], '۰'],
    [['abc'], '۰'],
    [[1234567], '۱٬۲۳۴٬۵۶۷'],
    [[2.56], '۲٫۶'],
    [[2.567, 2], '۲٫۵۷'],
    [[3, 2], '۳'],
    [['12'], '۱۲'],
  ];
  for (const [args, want] of cases) assert.equal(fa(...args), want, `fa(${args.join(', ')})`);
});

test('faDigits swaps ASCII digits only', () => {
  assert.equal(faDigits('16:9'), '۱۶:۹');
  assert.equal(faDigits('0.4.0 v1234567890'), '۰.۴.۰ v۱۲۳۴۵۶۷۸۹۰');
  assert.equal(faDigits('۳ و ٣ و abc'), '۳ و ٣ و abc');
  assert.equal(faDigits(5), '۵');
});
