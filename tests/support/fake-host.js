// A test double of the host bridge (`window.host`) for page tests in Chromium.
//
//   await installFakeHost(page);                       // once per page, before the first load
//   await openWithHost(page, `${ui.url}/index.html`, { key: DEMO_KEY, platform: 'linux' });
//   await hostCalls(page);                             // [{ command, args }, ...] of this load
//   await emitHostEvent(page, 'agent', { type: 'started' });
//
// Settings (kept in the page origin's session storage, so they survive reloads the way the
// keychain does): `platform` ('linux'), `version` ('0.4.0'), `key` (the stored key or null),
// `fail` (command -> error text: that command rejects with the text), `answers` (command ->
// value answered by commands the double does not model itself; otherwise null).
// key_set and key_clear change the stored key. Every call is recorded before it is answered.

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

  const answer = (command, args) => {
    const settings = read();
    if (settings.fail && Object.hasOwn(settings.fail, command)) throw settings.fail[command];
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
