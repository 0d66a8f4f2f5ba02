// Field checks for request bodies; each failure is a 400 naming the field.
import { HttpError } from './http.js';

const bad = (name, why) => new HttpError(400, `فیلد «${name}» ${why}`);

export function object(value, name = 'body') {
  if (!value || typeof value !== 'object' || Array.isArray(value)) {
    throw bad(name, 'باید یک شیء JSON باشد.');
  }
  return value;
}

export function text(body, name, { optional = false, nonEmpty = false, max = Infinity } = {}) {
  const value = body[name];
  if (value === undefined && optional) return undefined;
  if (typeof value !== 'string') throw bad(name, 'باید متن باشد.');
  if (nonEmpty && value.trim() === '') throw bad(name, 'خالی است.');
  if ([...value].length > max) throw bad(name, 'بیش از اندازه بلند است.');
  return value;
}

export function integer(body, name, { optional = false, min = -(2 ** 31), max = 2 ** 31 - 1 } = {}) {
  const value = body[name];
  if (value === undefined && optional) return undefined;
  if (!Number.isInteger(value)) throw bad(name, 'باید عدد صحیح باشد.');
  if (value < min || value > max) throw bad(name, 'بیرون از بازه است.');
  return value;
}

export function number(body, name, { optional = false } = {}) {
  const value = body[name];
  if (value === undefined && optional) return undefined;
  if (typeof value !== 'number' || !Number.isFinite(value)) throw bad(name, 'باید عدد باشد.');
  return value;
}

export function boolean(body, name) {
  const value = body[name];
  if (typeof value !== 'boolean') throw bad(name, 'باید true یا false باشد.');
  return value;
}

export function oneOf(value, name, allowed) {
  if (!allowed.includes(value)) throw bad(name, `باید یکی از ${allowed.join('، ')} باشد.`);
  return value;
}
