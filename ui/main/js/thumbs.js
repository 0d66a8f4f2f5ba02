// Thumbnails of pictures and videos: buttons carrying the asset id and kind, filled from the
// asset cache, and named by the prompt they were made from.
import { assetUrl } from './assets.js';
import { icon } from './icons.js';

export const KIND_NAMES = Object.freeze({ image: 'تصویر', video: 'ویدیو' });

// A prompt that says nothing leaves the kind as the name.
export function mediaName(kind, prompt) {
  const said = String(prompt ?? '').trim();
  return said || (kind === 'video' ? KIND_NAMES.video : KIND_NAMES.image);
}

// `title`: the tooltip, where the card beside it does not already show the prompt.
export function thumbButton(assetId, type, prompt, { title = false } = {}) {
  const b = document.createElement('button');
  b.type = 'button';
  b.className = 'thumb';
  b.dataset.asset = String(assetId ?? '');
  b.dataset.type = String(type ?? '');
  b.setAttribute('aria-label', mediaName(type, prompt));
  if (title) b.title = String(prompt ?? '');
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
    video.setAttribute('aria-hidden', 'true');
    const badge = document.createElement('span');
    badge.className = 'play';
    badge.innerHTML = icon('play');
    button.replaceChildren(video, badge);
  } else {
    // The button already carries the name.
    const img = document.createElement('img');
    img.alt = '';
    img.src = url;
    button.replaceChildren(img);
  }
}
