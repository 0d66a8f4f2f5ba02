// The viewer: one picture or video at full size, saved into Downloads through the host.
import { page } from './state.js';
import { $ } from './dom.js';
import { errorWords } from './host.js';
import { toast } from './shell.js';
import { assetBlob, assetUrl } from './assets.js';
import { saveName } from './save-name.js';
import { saveToDownloads } from './save-media.js';
import { modal } from './dialog.js';
import { KIND_NAMES, mediaName } from './thumbs.js';
import { onWire } from './hooks.js';

let dialog = null;
// The asset last shown, whose thumbnail takes the focus back at closing.
let shownId = '';

export const isViewerOpen = () => Boolean(dialog?.isOpen());

// An asset that cannot be had leaves the viewer as it was. A later view replaces an earlier
// one still downloading, so the viewer never shows one asset while saving another. The media
// is named by the prompt it was made from.
export async function view(id, kind, prompt = '') {
  const viewing = { id: String(id ?? ''), kind: kind === 'video' ? 'video' : 'image' };
  page.viewing = viewing;
  let url;
  try {
    url = await assetUrl(viewing.id);
  } catch {
    return;
  }
  if (page.viewing !== viewing) return;
  let media;
  if (viewing.kind === 'video') {
    media = document.createElement('video');
    media.controls = true;
    media.autoplay = true;
    media.playsInline = true;
  } else {
    media = document.createElement('img');
  }
  const name = mediaName(viewing.kind, prompt);
  if (media.tagName === 'IMG') media.alt = name;
  else media.setAttribute('aria-label', name);
  media.src = url;
  $('viewer-title').textContent = KIND_NAMES[viewing.kind];
  $('viewer-media').replaceChildren(media);
  shownId = viewing.id;
  dialog.open();
}

// Emptying the media stops a playing video.
function emptied() {
  $('viewer-media').replaceChildren();
  page.viewing = null;
}

export const closeView = () => dialog.close();

export async function save() {
  const viewing = page.viewing;
  if (!viewing || !isViewerOpen()) return;
  try {
    const blob = assetBlob(await assetUrl(viewing.id));
    await saveToDownloads(saveName(viewing.id, blob.type, viewing.kind), blob);
    toast('در پوشه‌ی Downloads ذخیره شد.');
  } catch (e) {
    toast(`ذخیره نشد: ${errorWords(e)}`);
  }
}

// A thumbnail drawn again while the viewer was open takes the focus back in its old one's place.
function thumbOf(id) {
  return [...document.querySelectorAll('.thumb[data-asset]')].find((t) => t.dataset.asset === id
    && t.getClientRects().length > 0) ?? null;
}

onWire(() => {
  dialog = modal({
    backdrop: $('viewer'), box: $('viewer-box'), onClose: emptied, returnTo: () => thumbOf(shownId),
  });
  $('viewer-save').addEventListener('click', save);
  $('viewer-close').addEventListener('click', closeView);
});
