import { test } from 'node:test';
import assert from 'node:assert/strict';
import { saveToDownloads } from '../../../ui/main/js/save-media.js';

// A host that keeps what it was sent, as the real one keeps a file, and fails where told.
function fakeHost(failOn = null) {
  const calls = [];
  const files = new Map();
  globalThis.window = {
    host: {
      async invoke(command, args) {
        calls.push(command);
        if (command === failOn) throw 'دیسک پر است';
        switch (command) {
          case 'save_download': return `/d/${args.name}`;
          case 'save_download_begin': files.set('7', []); return '7';
          case 'save_download_append': files.get(args.id).push(Buffer.from(args.data, 'base64')); return null;
          case 'save_download_finish': return `/d/${Buffer.concat(files.get(args.id)).length}`;
          case 'save_download_abort': files.delete(args.id); return null;
          default: throw `command ${command} not found`;
        }
      },
    },
  };
  return { calls, files };
}

// Small pieces: the splitting is the same at any size.
const PIECE = 1000;

const blobOf = (size) => {
  const bytes = new Uint8Array(size);
  for (let i = 0; i < size; i++) bytes[i] = (i * 31 + (i >> 13)) & 0xff;
  return { bytes, blob: new Blob([bytes], { type: 'video/mp4' }) };
};

test('media up to one piece goes in one call, larger media in pieces that make it whole', async () => {
  const cases = [
    [10, ['save_download']],
    [PIECE, ['save_download']],
    [PIECE + 1, ['save_download_begin', 'save_download_append', 'save_download_append', 'save_download_finish']],
    [2 * PIECE + 5, ['save_download_begin', ...Array(3).fill('save_download_append'), 'save_download_finish']],
  ];
  for (const [size, commands] of cases) {
    const host = fakeHost();
    const { bytes, blob } = blobOf(size);
    const path = await saveToDownloads('v.mp4', blob, PIECE);
    assert.deepEqual(host.calls, commands, `${size} bytes`);
    if (commands.length > 1) {
      assert.equal(path, `/d/${size}`);
      assert.ok(Buffer.concat(host.files.get('7')).equals(Buffer.from(bytes)), 'the pieces in order make the media');
    }
  }
});

test('a failed piece gives the save up and the failure reaches the caller', async () => {
  for (const failOn of ['save_download_append', 'save_download_finish']) {
    const host = fakeHost(failOn);
    await assert.rejects(saveToDownloads('v.mp4', blobOf(3 * PIECE).blob, PIECE), (e) => e === 'دیسک پر است');
    assert.equal(host.calls.at(-1), 'save_download_abort', failOn);
    assert.equal(host.files.size, 0);
  }
});
