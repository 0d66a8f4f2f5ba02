// The formula library's style sheet and fonts are served from ui/shared/katex, copied from the
// installed package: they must be the package's own, and every font the sheet asks for first
// (woff2; the browser never fetches the other formats) must be there.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

const SERVED = fileURLToPath(new URL('../../../ui/shared/katex/', import.meta.url));
const PACKAGE = fileURLToPath(new URL('../../../node_modules/katex/', import.meta.url));
const COPY_HINT = 'copy them again from node_modules/katex/dist (katex.min.css, fonts/*.woff2) and LICENSE';

test('the served KaTeX files are those of the installed package', () => {
  const css = readFileSync(`${SERVED}katex.min.css`, 'utf8');
  assert.equal(css, readFileSync(`${PACKAGE}dist/katex.min.css`, 'utf8'), COPY_HINT);
  assert.equal(readFileSync(`${SERVED}LICENSE.txt`, 'utf8'), readFileSync(`${PACKAGE}LICENSE`, 'utf8'), COPY_HINT);
  const wanted = [...css.matchAll(/url\((fonts\/[^)]+\.woff2)\)/g)].map((m) => m[1].slice('fonts/'.length));
  assert.ok(wanted.length >= 20, 'the sheet names its fonts');
  assert.deepEqual(readdirSync(`${SERVED}fonts`).sort(), [...new Set(wanted)].sort(), COPY_HINT);
  for (const font of wanted) {
    assert.ok(readFileSync(`${SERVED}fonts/${font}`).equals(readFileSync(`${PACKAGE}dist/fonts/${font}`)), font);
  }
});
