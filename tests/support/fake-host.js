// A test double of the host bridge (`window.host`) for page tests in Chromium.
//
//   await installFakeHost(page);                       // once per page, before the first load
//   await openWithHost(page, `${ui.url}/index.html`, { key: DEMO_KEY, platform: 'linux' });
//   await hostCalls(page);                             // [{ command, args }, ...] of this load
//   await emitHostEvent(page, 'agent', { type: 'started' });
//
// Settings (kept in the page origin's session storage, so they survive reloads the way the
// keychain does): `platform` ('linux'), `version` ('0.4.0'), `key` (the stored key or null),
// `fail` (command -> error text: that command rejects with the text; or command -> the host's
// failure { error, kind }: it rejects as the real bridge does, with an Error carrying the kind),
// `answers` (command -> value answered by commands the double does not model itself; otherwise
// null).
// key_set and key_clear change the stored key. Every call is recorded before it is answered.
// `history` ({ convs: [...], imported }) turns on an in-memory conversation history that the
// history_* commands read and change as the host's would, a page at a time as the host answers
// them; `history.exports` records exports.

const SETTINGS = 'fake-host:settings';

function fakeHost(storageName) {
  const read = () => {
    try {
      return JSON.parse(sessionStorage.getItem(storageName)) ?? {};
    } catch {
      return {};
    }
  };
  const write = (settings) => sessionStorage.setItem(storageName, JSON.stringify(settings));
  const calls = [];
  const listeners = new Map();

  const listed = (h) => h.convs.filter((c) => !c.deleted)
    .sort((a, b) => (Number(!!b.pinned) - Number(!!a.pinned)) || (b.updated - a.updated))
    .map(({ messages, deleted, ...c }) => c);
  const mark = (text, query) => {
    const at = text.toLowerCase().indexOf(query.toLowerCase());
    return at < 0 ? null : `${text.slice(0, at)}\uE000${text.slice(at, at + query.length)}\uE001${text.slice(at + query.length)}`;
  };
  const historyAnswer = (h, command, args) => {
    const conv = (id) => {
      const c = h.convs.find((x) => x.id === id);
      if (!c) throw 'گفتگو پیدا نشد';
      return c;
    };
    switch (command) {
      // A page ends at its last conversation; the next one starts after it.
      case 'history_list': {
        const all = listed(h);
        const from = args.after ? all.findIndex((c) => c.id === args.after) + 1 : 0;
        const convs = all.slice(from, from + args.limit);
        const next = from + args.limit < all.length ? convs.at(-1).id : null;
        return { convs, next, imported: !!h.imported, notice: null };
      }
      case 'history_import': {
        if (h.imported) return { imported: 0 };
        h.imported = true;
        const fresh = args.convs.filter((c) => !h.convs.some((x) => x.id === c.id));
        h.convs.push(...fresh.map((c, i) => ({
          ...c, pinned: false, created: 1000 - i, updated: 1000 - i,
          messages: c.messages.map((m, n) => ({ id: `${c.id}:${n}`, ...m })),
        })));
        return { imported: fresh.length };
      }
      // The last `limit` messages before `before`, or every one from `from` on.
      case 'history_open': {
        const c = h.convs.find((x) => x.id === args.id && !x.deleted);
        if (!c) return { conv: null, messages: [], earlier: false };
        const { messages, deleted, ...record } = c;
        const place = (id) => (id ? messages.findIndex((m) => m.id === id) : -1);
        const end = place(args.before) < 0 ? messages.length : place(args.before);
        const start = place(args.from) < 0 ? Math.max(0, end - args.limit) : place(args.from);
        return { conv: record, messages: messages.slice(start, end), earlier: start > 0 };
      }
      case 'history_append': {
        let c = h.convs.find((x) => x.id === args.conv.id);
        if (!c) {
          c = { ...args.conv, pinned: false, created: Date.now(), updated: Date.now(), messages: [] };
          h.convs.push(c);
        }
        c.messages = [...c.messages.filter((m) => m.id !== args.message.id), args.message];
        c.updated = Date.now();
        return null;
      }
      case 'history_update': {
        const c = conv(args.conv);
        c.messages = c.messages.map((m) => (m.id === args.message.id ? args.message : m));
        return null;
      }
      case 'history_remove':
        for (const c of h.convs) c.messages = c.messages.filter((m) => m.id !== args.id);
        return null;
      case 'history_rename': conv(args.id).title = args.title; return null;
      case 'history_pin': conv(args.id).pinned = args.on; return null;
      case 'history_delete': conv(args.id).deleted = true; return null;
      case 'history_restore': conv(args.id).deleted = false; return null;
      case 'history_search': {
        const hits = [];
        for (const c of h.convs.filter((x) => !x.deleted)) {
          const t = mark(c.title, args.query);
          if (t) hits.push({ conv: c.id, title: c.title, message: '', snippet: t });
          for (const m of c.messages) {
            const s = mark(m.content ?? m.goal ?? '', args.query);
            if (s) hits.push({ conv: c.id, title: c.title, message: m.id, snippet: s });
          }
        }
        return hits;
      }
      case 'history_export':
        (h.exports ??= []).push({ id: args.id, format: args.format });
        return `/home/person/Downloads/export.${args.format === 'json' ? 'json' : 'md'}`;
      default: throw `command ${command} not found`;
    }
  };

  const answer = (command, args) => {
    const settings = read();
    if (settings.fail && Object.hasOwn(settings.fail, command)) {
      const failure = settings.fail[command];
      if (typeof failure === 'string') throw failure;
      throw Object.assign(new Error(failure.error), { kind: failure.kind });
    }
    if (settings.history && command.startsWith('history_')) {
      const result = historyAnswer(settings.history, command, args);
      write(settings);
      return result;
    }
    switch (command) {
      case 'platform_name': return settings.platform ?? 'linux';
      case 'app_version': return settings.version ?? '0.4.0';
      case 'key_get': return settings.key ?? null;
      case 'key_set':
        write({ ...settings, key: args?.key ?? null });
        return null;
      case 'key_clear':
        write({ ...settings, key: null });
        return null;
      default:
        return settings.answers && Object.hasOwn(settings.answers, command)
          ? settings.answers[command] : null;
    }
  };

  window.host = {
    invoke(command, args) {
      calls.push({ command, args: args ?? null });
      return new Promise((resolve, reject) => {
        try {
          resolve(answer(command, args));
        } catch (text) {
          reject(text);
        }
      });
    },
    listen(event, handler) {
      if (!listeners.has(event)) listeners.set(event, new Set());
      listeners.get(event).add(handler);
      return () => listeners.get(event).delete(handler);
    },
  };
  window.__fakeHost = {
    calls,
    settings: read,
    emit(event, payload) {
      for (const handler of listeners.get(event) ?? []) handler({ event, payload });
    },
  };
}

export async function installFakeHost(page) {
  await page.addInitScript(fakeHost, SETTINGS);
}

// Loads `url` with fresh host settings. Local storage is emptied unless keepStorage, then
// given the `storage` entries (key -> value, stored as JSON text). Both are written from a
// plain document of the same origin before the page loads.
export async function openWithHost(page, url, settings = {}, { keepStorage = false, storage = {} } = {}) {
  const { origin } = new URL(url);
  await page.goto(`${origin}/shared/config.js`);
  await page.evaluate(([name, value, keep, entries]) => {
    sessionStorage.setItem(name, JSON.stringify(value));
    if (!keep) localStorage.clear();
    for (const [k, v] of Object.entries(entries)) localStorage.setItem(k, JSON.stringify(v));
  }, [SETTINGS, settings, keepStorage, storage]);
  await page.goto(url);
}

export const hostCalls = (page) => page.evaluate(() => window.__fakeHost.calls);

export const hostSettings = (page) => page.evaluate(() => window.__fakeHost.settings());

export const emitHostEvent = (page, event, payload) =>
  page.evaluate(([e, p]) => window.__fakeHost.emit(e, p), [event, payload]);
