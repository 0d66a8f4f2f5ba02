// The viewer: one picture or video at full size, saved into Downloads through the host.
import { page } from './state.js';
import { $, show } from './dom.js';
import { invoke, errorText } from './host.js';
import { toast } from './shell.js';
import { assetBlob, assetUrl } from './assets.js';
import { saveName, toBase64 } from './save-name.js';
import { onWire } from './hooks.js';

export const isViewerOpen = () => !$('viewer').hidden;

// An asset that cannot be had leaves the viewer as it was. A later view replaces an earlier
// one still downloading, so the viewer never shows one asset while saving another.
export async function view(id, kind) {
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
    media.alt = '';
  }
  media.src = url;
  $('viewer-media').replaceChildren(media);
  show('viewer', true);
}

// Emptying the media stops a playing video.
export function closeView() {
  show('viewer', false);
  $('viewer-media').replaceChildren();
  page.viewing = null;
}

export async function save() {
  const viewing = page.viewing;
  if (!viewing || !isViewerOpen()) return;
  try {
    const blob = assetBlob(await assetUrl(viewing.id));
    const bytes = new Uint8Array(await blob.arrayBuffer());
    await invoke('save_download', {
      name: saveName(viewing.id, blob.type, viewing.kind),
      data: toBase64(bytes),
    });
    toast('در پوشه‌ی Downloads ذخیره شد.');
  } catch (e) {
    toast(`ذخیره نشد: ${errorText(e)}`);
  }
}

onWire(() => {
  $('viewer-save').addEventListener('click', save);
  $('viewer-close').addEventListener('click', closeView);
  $('viewer').addEventListener('click', (e) => {
    if (e.target === e.currentTarget) closeView();
  });
});
