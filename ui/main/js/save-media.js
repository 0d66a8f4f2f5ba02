// Saving media into Downloads through the host. One bridge message may carry at most 64 MiB,
// so media larger than one piece goes in pieces appended to a file the host holds open, and a
// failed save leaves nothing behind.
import { invoke } from './host.js';
import { toBase64 } from './save-name.js';

// Decoded bytes per message: base64 makes them a third larger.
export const PIECE_BYTES = 8 << 20;

const bytesOf = async (blob) => new Uint8Array(await blob.arrayBuffer());

// Answers the path the host saved to.
export async function saveToDownloads(name, blob, pieceBytes = PIECE_BYTES) {
  if (blob.size <= pieceBytes) {
    return invoke('save_download', { name, data: toBase64(await bytesOf(blob)) });
  }
  const id = await invoke('save_download_begin', { name });
  try {
    for (let at = 0; at < blob.size; at += pieceBytes) {
      const data = toBase64(await bytesOf(blob.slice(at, at + pieceBytes)));
      await invoke('save_download_append', { id, data });
    }
    return await invoke('save_download_finish', { id });
  } catch (e) {
    await invoke('save_download_abort', { id }).catch(() => {});
    throw e;
  }
}
