// The file name and data of an asset saved into Downloads.

const DEFAULT_EXTENSION = { image: 'png', video: 'mp4' };

// The subtype of the content type names the extension: image/jpeg saves as jpg, video/webm as
// webm. Parameters (";codecs=…") are not part of it, and media types are case-insensitive.
export function extensionOf(contentType, kind) {
  const type = String(contentType ?? '').split(';')[0].trim().toLowerCase();
  const slash = type.indexOf('/');
  const subtype = slash < 0 ? '' : type.slice(slash + 1).split('/')[0];
  const ext = subtype.replace('jpeg', 'jpg').replace(/[^a-z0-9]/g, '');
  return ext || (kind === 'video' ? DEFAULT_EXTENSION.video : DEFAULT_EXTENSION.image);
}

export function saveName(assetId, contentType, kind) {
  return `tarvin-${String(assetId).slice(0, 8)}.${extensionOf(contentType, kind)}`;
}

const CHUNK = 0x8000;

// Standard base64 with its padding; built in pieces so large videos do not overflow the
// argument list of String.fromCharCode.
export function toBase64(bytes) {
  let binary = '';
  for (let i = 0; i < bytes.length; i += CHUNK) {
    binary += String.fromCharCode.apply(null, bytes.subarray(i, i + CHUNK));
  }
  return btoa(binary);
}
