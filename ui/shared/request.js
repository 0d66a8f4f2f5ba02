// The two windows' request functions, built for a given base URL so that tests can point them at
// any server; pages take them bound to the configured URL from api.js.
//
//   const api = createMainApi({ base, getKey: () => S.key, onUnauthorized: signedOut });
//   await api('/api/v1/me');                                   // parsed JSON body
//   await api('/api/v1/desktop/claim', { method: 'POST', body: { state }, auth: false });
//   const res = await api(`/api/v1/assets/${id}`, { raw: true }); // the unread Response on 2xx
//   await api('/api/v1/me', { timeout: 15000 });  // no whole answer within 15 s: as unreachable
//
//   const api = createRunnerApi({ base, getKey: () => S.key });  // the task's key, always sent
//   await api(path, { method: 'POST', body, signal });           // signal: an AbortSignal
//
// Both fail with ApiError only; an aborted call fails as one that got no answer. Neither retries; a
// caller's signal may end a call at any moment, and only a main-window call given `timeout` has a
// time limit.
import { ApiError, NO_ANSWER_MESSAGE, apiFallback, parseBody, serviceErrorText } from './errors.js';

async function send(base, path, { method = 'GET', body, key, signal, fetchImpl }) {
  const headers = { Accept: 'application/json' };
  if (key !== null) headers.Authorization = `Bearer ${key}`;
  const init = { method, headers, signal };
  if (body !== undefined) {
    headers['Content-Type'] = 'application/json';
    init.body = JSON.stringify(body);
  }
  try {
    return await fetchImpl(base + path, init);
  } catch {
    throw new ApiError(0, NO_ANSWER_MESSAGE);
  }
}

async function readJson(res) {
  let text;
  try {
    text = await res.text();
  } catch {
    // The connection broke while the body was coming: no usable answer came.
    throw new ApiError(0, NO_ANSWER_MESSAGE);
  }
  return parseBody(text);
}

function failure(status, body) {
  return new ApiError(status, serviceErrorText(body) || apiFallback(status));
}

// onUnauthorized runs (synchronously, its failures ignored) before a 401 to a keyed call fails.
export function createMainApi({ base, getKey, onUnauthorized, fetch: fetchImpl = globalThis.fetch }) {
  return async function api(path, { method, body, raw = false, auth = true, signal, timeout } = {}) {
    // Signed out (no key at hand): the call goes without one and a 401 cannot sign out again.
    const key = auth ? getKey() || null : null;
    // The limit covers the body too: a body that stops coming fails like no answer.
    const limit = timeout ? AbortSignal.timeout(timeout) : undefined;
    const ends = [signal, limit].filter(Boolean);
    const res = await send(base, path, { method, body, key, signal: ends.length > 1 ? AbortSignal.any(ends) : ends[0], fetchImpl });
    if (raw && res.ok) return res;
    const parsed = await readJson(res);
    if (res.ok) return parsed;
    if (res.status === 401 && key) {
      try {
        const pending = onUnauthorized?.();
        pending?.catch?.((e) => console.error('sign-out failed', e));
      } catch (e) {
        console.error('sign-out failed', e);
      }
    }
    throw failure(res.status, parsed);
  };
}

export function createRunnerApi({ base, getKey, fetch: fetchImpl = globalThis.fetch }) {
  return async function api(path, { method, body, signal } = {}) {
    const res = await send(base, path, { method, body, key: getKey() ?? '', signal, fetchImpl });
    const parsed = await readJson(res);
    if (res.ok) return parsed;
    throw failure(res.status, parsed);
  };
}
