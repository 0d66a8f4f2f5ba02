// The requests the service received, with their headers and bodies, for tests to read back.
// Step bodies carry screenshots, so a long demo run drops its oldest entries past a size budget.
const KEEP_ENTRIES = 5000;
const KEEP_BYTES = 256 * 1024 * 1024;

const matches = (pattern, value) =>
  pattern.endsWith('*') ? value.startsWith(pattern.slice(0, -1)) : value === pattern;

export class RequestLog {
  constructor() {
    this.entries = [];
    this.bytes = 0;
    this.seq = 0;
  }

  clear() {
    this.entries = [];
    this.bytes = 0;
  }

  add({ method, url, headers, body, size }) {
    this.seq += 1;
    const entry = {
      seq: this.seq, time: Date.now(), method, path: url.pathname, query: url.search,
      headers, body, status: null,
    };
    this.entries.push(entry);
    this.bytes += size;
    entry.size = size;
    while (this.entries.length > KEEP_ENTRIES || (this.bytes > KEEP_BYTES && this.entries.length > 1)) {
      this.bytes -= this.entries.shift().size;
    }
    return entry;
  }

  // `path` as for faults (a trailing "*" matches any rest); `since` keeps entries after that seq.
  query({ path, method, since } = {}) {
    return this.entries.filter((e) =>
      (!path || matches(path, e.path))
      && (!method || e.method === method.toUpperCase())
      && (!since || e.seq > since));
  }
}
