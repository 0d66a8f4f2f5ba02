// Thumbnails of pictures and videos: buttons carrying the asset id and kind, filled from the
// asset cache.
import { assetUrl } from './assets.js';
import { icon } from './icons.js';

export function thumbButton(assetId, type, title) {
  const b = document.createElement('button');
  b.type = 'button';
  b.className = 'thumb';
  b.dataset.asset = String(assetId ?? '');
  b.dataset.type = String(type ?? '');
  if (title != null) b.title = String(title);
  return b;
}

// A video loads only its metadata, enough for its first frame. An asset that cannot be had
// leaves the button empty.
export async function fillThumb(button) {
  let url;
  try {
    url = await assetUrl(button.dataset.asset);
  } catch {
    return;
  }
  if (button.dataset.type === 'video') {
    const video = document.createElement('video');
    video.muted = true;
    video.playsInline = true;
    video.preload = 'metadata';
    video.src = url;
    const badge = document.createElement('span');
    badge.className = 'play';
    badge.innerHTML = icon('play');
    button.replaceChildren(video, badge);
  } else {
    const img = document.createElement('img');
    img.alt = '';
    img.src = url;
    button.replaceChildren(img);
  }
}
