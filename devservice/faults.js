// Faults that tests ask for, each aimed at a path and used up by the matching requests.
//
//   { path, method?, times?, delay_ms?, status?, error?, body?, content_type?, close?, stall?, stream? }
//
// `path` is matched against the request's path, or against path and query when it holds "?";
// a "*" matches any run of characters (a trailing one any rest). `times` (default 1; null for no
// limit) counts the requests it applies to. A fault with only `delay_ms` delays the request, which
// is then answered as usual.
// `status` answers that status with `body` as text, else { error } when `error` is given, else {}.
// `body` without `status` answers 200 with that text. `close` drops the connection unanswered.
// `stall` keeps the connection open without an answer until `release()` (then the request is
// answered as usual) or until the client or the server closes it.
// `stream` (chat only) breaks the streamed answer after `after` pieces: `cut: true` drops the
// connection, `cut: "clean"` ends it inside a line, `error` sends an error event (`with_choices`
// adds content beside it).
import { HttpError } from './http.js';

function check(spec) {
  const fail = (why) => { throw new HttpError(400, `fault: ${why}`); };
  if (!spec || typeof spec !== 'object') fail('an object is needed');
  if (typeof spec.path !== 'string' || !spec.path.startsWith('/')) fail('path must start with /');
  if (spec.method !== undefined && typeof spec.method !== 'string') fail('method must be text');
  if (spec.times !== undefined && spec.times !== null && !(Number.isInteger(spec.times) && spec.times > 0)) {
    fail('times must be a positive integer or null');
  }
  if (spec.delay_ms !== undefined && !(Number.isFinite(spec.delay_ms) && spec.delay_ms >= 0)) fail('bad delay_ms');
  if (spec.status !== undefined && !(Number.isInteger(spec.status) && spec.status >= 200 && spec.status <= 599)) {
    fail('status must be 200..599');
  }
  if (spec.body !== undefined && typeof spec.body !== 'string') fail('body must be text');
  if (spec.stall !== undefined && typeof spec.stall !== 'boolean') fail('stall must be true or false');
  if (spec.stream !== undefined) {
    const s = spec.stream;
    if (!s || typeof s !== 'object') fail('stream must be an object');
    if (s.after !== undefined && !(Number.isInteger(s.after) && s.after >= 0)) fail('stream.after must be >= 0');
    if (s.cut === undefined && s.error === undefined) fail('stream needs cut or error');
  }
}

const glob = (pattern) => new RegExp(`^${pattern.split('*').map((s) => s.replace(/[.+?^${}()|[\]\\]/g, '\\$&')).join('.*')}$`);
const matches = (pattern, value) => glob(pattern).test(value);

export class Faults {
  constructor() {
    this.list = [];
    this.nextId = 1;
    this.stalled = new Set();
  }

  clear() {
    this.list = [];
  }

  // Waits until the stalled request is released (true) or its connection closes (false).
  stall(socket) {
    return new Promise((resolve) => {
      const done = (released) => {
        this.stalled.delete(done);
        socket.off('close', closed);
        resolve(released);
      };
      const closed = () => done(false);
      this.stalled.add(done);
      socket.once('close', closed);
    });
  }

  // Lets every stalled request go on; answers how many there were.
  release() {
    const waiting = [...this.stalled];
    for (const done of waiting) done(true);
    return waiting.length;
  }

  add(spec) {
    check(spec);
    const fault = { times: 1, ...spec, id: this.nextId++ };
    this.list.push(fault);
    return fault.id;
  }

  take(method, url) {
    const index = this.list.findIndex((f) =>
      (!f.method || f.method.toUpperCase() === method)
      && matches(f.path, f.path.includes('?') ? url.pathname + url.search : url.pathname));
    if (index < 0) return null;
    const fault = this.list[index];
    if (fault.times !== null) {
      fault.times -= 1;
      if (fault.times === 0) this.list.splice(index, 1);
    }
    return fault;
  }
}
