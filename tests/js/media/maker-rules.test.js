import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  costLine, costOf, durationsOf, jobBody, pickDuration, pickRatio, ratiosOf,
} from '../../../ui/main/js/maker-rules.js';

const EIGHT = ['1:1', '16:9', '9:16', '4:3', '3:4', '3:2', '2:3', '21:9'];

test('the ratios offered: the model own list cut to six, else the defaults of the kind', () => {
  const cases = [
    ['image', null, ['1:1', '16:9', '9:16', '4:3', '3:4']],
    ['video', null, ['16:9', '9:16', '1:1']],
    ['image', {}, ['1:1', '16:9', '9:16', '4:3', '3:4']],
    ['video', { options: { aspect_ratios: [] } }, ['16:9', '9:16', '1:1']],
    ['image', { options: { aspect_ratios: 'x' } }, ['1:1', '16:9', '9:16', '4:3', '3:4']],
    ['image', { options: { aspect_ratios: EIGHT } }, EIGHT.slice(0, 6)],
    ['video', { options: { aspect_ratios: ['4:5'] } }, ['4:5']],
  ];
  for (const [kind, model, ratios] of cases) assert.deepEqual(ratiosOf(kind, model), ratios, JSON.stringify(model));
});

test('changing the model keeps the ratio when it is still offered, else the first', () => {
  assert.equal(pickRatio(['1:1', '16:9'], '16:9'), '16:9');
  assert.equal(pickRatio(['1:1', '16:9'], '4:3'), '1:1');
  assert.equal(pickRatio(['9:16', '16:9'], null), '9:16');
});

test('the durations offered: numbers from the model with zeros and non-numbers dropped', () => {
  const cases = [
    [null, [5, 8, 10]],
    [{ options: {} }, [5, 8, 10]],
    [{ options: { durations: [] } }, [5, 8, 10]],
    [{ options: { durations: [5, '10', 0, 'x', null, 15] } }, [5, 10, 15]],
    [{ options: { durations: [0, 'long'] } }, []],
  ];
  for (const [model, durations] of cases) assert.deepEqual(durationsOf(model), durations, JSON.stringify(model));
});

test('changing the model keeps the duration when it is still offered, else the first', () => {
  const cases = [
    [[5, 8, 10], '8', 8],
    [[5, 10], '8', 5],
    [[6, 12], '', 6],
    [[6, 12], '0', 6],
    [[], '', undefined],
    [[], '8', undefined],
  ];
  for (const [durations, current, kept] of cases) {
    assert.equal(pickDuration(durations, current), kept, `${current} of ${durations}`);
  }
});

test('the cost line multiplies the rate by the count or the seconds', () => {
  const image = { estimated_credits: { per_image: 4 } };
  const video = { estimated_credits: { per_second: 1.5 } };
  const cases = [
    ['image', image, '2', 'حدود ۸ اعتبار'],
    ['image', image, '', 'حدود ۴ اعتبار'],
    ['image', { estimated_credits: { per_image: 2500 } }, '4', 'حدود ۱۰٬۰۰۰ اعتبار'],
    ['video', video, '5', 'حدود ۷٫۵ اعتبار'],
    ['video', video, '', 'حدود ۷٫۵ اعتبار'],
    ['video', { estimated_credits: { per_second: 3 } }, '10', 'حدود ۳۰ اعتبار'],
    ['image', {}, '4', ''],
    ['image', null, '4', ''],
    ['image', { estimated_credits: { per_image: 'x' } }, '4', ''],
    ['video', { estimated_credits: { per_image: 4 } }, '5', ''],
    ['image', { estimated_credits: { per_image: 0 } }, '4', ''],
  ];
  for (const [kind, model, amount, line] of cases) {
    assert.equal(costLine(costOf(kind, model, amount)), line, `${kind} ${JSON.stringify(model)} × ${amount}`);
  }
});

test('a job body carries the amount as a number, with defaults, and a ratio only when chosen', () => {
  assert.deepEqual(jobBody('image', { model: 'm', prompt: 'p', amount: '4', ratio: '16:9' }),
    { model: 'm', prompt: 'p', n: 4, aspect_ratio: '16:9' });
  assert.deepEqual(jobBody('image', { model: 'm', prompt: 'p', amount: '', ratio: null }),
    { model: 'm', prompt: 'p', n: 1 });
  assert.deepEqual(jobBody('video', { model: 'm', prompt: 'p', amount: '10', ratio: '9:16' }),
    { model: 'm', prompt: 'p', duration: 10, aspect_ratio: '9:16' });
  assert.deepEqual(jobBody('video', { model: 'm', prompt: 'p', amount: '', ratio: null }),
    { model: 'm', prompt: 'p', duration: 5 });
});
