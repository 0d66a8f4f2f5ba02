import { test } from 'node:test';
import assert from 'node:assert/strict';
import { extensionOf, saveName, toBase64 } from '../../../ui/main/js/save-name.js';

test('the extension comes from the content type, with a default per kind', () => {
  const cases = [
    ['image/jpeg', 'image', 'jpg'],
    ['image/png', 'image', 'png'],
    ['image/webp', 'image', 'webp'],
    ['video/webm', 'video', 'webm'],
    ['video/mp4', 'video', 'mp4'],
    ['', 'image', 'png'],
    ['', 'video', 'mp4'],
    [undefined, 'video', 'mp4'],
    ['image', 'image', 'png'],
    ['image/', 'video', 'mp4'],
    ['image/svg+xml', 'image', 'svgxml'],
    ['video/x-jpeg-jpeg', 'video', 'xjpgjpeg'],
    ['a/b/c', 'image', 'b'],
    ['video/mp4; codecs="avc1.42E01E"', 'video', 'mp4'],
    ['image/JPEG', 'image', 'jpg'],
    ['image/../', 'image', 'png'],
  ];
  for (const [type, kind, ext] of cases) assert.equal(extensionOf(type, kind), ext, `${type} (${kind})`);
});

test('the file name takes the first eight characters of the asset id', () => {
  assert.equal(saveName('ast_0123456789', 'image/jpeg', 'image'), 'tarvin-ast_0123.jpg');
  assert.equal(saveName('abc', '', 'video'), 'tarvin-abc.mp4');
});

test('the data is standard base64 with padding, also for large files', () => {
  const cases = [[[], ''], [[0x66], 'Zg=='], [[0x66, 0x6f], 'Zm8='], [[0x66, 0x6f, 0x6f], 'Zm9v'],
    [[0xfb, 0xff, 0xfe], '+//+']];
  for (const [bytes, text] of cases) assert.equal(toBase64(new Uint8Array(bytes)), text);
  const big = new Uint8Array(300000).map((_, i) => (i * 7) % 256);
  assert.equal(toBase64(big), Buffer.from(big).toString('base64'));
});
