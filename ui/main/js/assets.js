// The asset cache: the service hands an asset only to its owner's key, so each one is
// downloaded once with the key and shown from a local object URL.
import { S } from './state.js';
import { api } from './service.js';

// Each local URL's bytes, kept so that saving reads them without another request.
const blobs = new Map();

async function download(id) {
  const res = await api(`/api/v1/assets/${encodeURIComponent(id)}`, { raw: true });
  const blob = await res.blob();
  const url = URL.createObjectURL(blob);
  blobs.set(url, blob);
  return url;
}

// Every asker of one id shares one download. A failed download leaves the cache, so the next
// asker tries again; a finished one stays for the life of the page.
export function assetUrl(id) {
  const key = String(id ?? '');
  if (S.assets.has(key)) return Promise.resolve(S.assets.get(key));
  const pending = download(key);
  S.assets.set(key, pending);
  pending.then(
    (url) => { if (S.assets.get(key) === pending) S.assets.set(key, url); },
    () => { if (S.assets.get(key) === pending) S.assets.delete(key); },
  );
  return pending;
}

// The bytes behind a local URL made by assetUrl, with their content type.
export function assetBlob(url) {
  return blobs.get(url) ?? null;
}
