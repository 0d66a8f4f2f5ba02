// axe-core on a page as it stands, in the light and the dark palette, at level AA of WCAG 2.2.
//
//   await assertAccessible(page, 'the settings sheet');
//
// The page's palette is set back to light afterwards.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { createRequire } from 'node:module';

const AXE = await readFile(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
const TAGS = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22aa'];

// Evaluated rather than added as a script tag, so that the page's own security policy does not
// keep it out.
async function violations(page) {
  if (!(await page.evaluate(() => typeof window.axe === 'object'))) await page.evaluate(AXE);
  return page.evaluate(async (tags) => {
    const found = await window.axe.run(document, { runOnly: { type: 'tag', values: tags }, resultTypes: ['violations'] });
    return found.violations.map((v) => ({
      rule: v.id, nodes: v.nodes.map((n) => `${n.target.join(' ')}: ${n.failureSummary}`),
    }));
  }, TAGS);
}

export async function assertAccessible(page, what, { schemes = ['light', 'dark'] } = {}) {
  const found = [];
  for (const scheme of schemes) {
    await page.emulateMedia({ colorScheme: scheme });
    // Colours are read once the palette's transitions have ended.
    await page.evaluate(() => Promise.all(document.getAnimations()
      .filter((a) => a instanceof CSSTransition).map((a) => a.finished.catch(() => {}))));
    for (const v of await violations(page)) found.push({ scheme, ...v });
  }
  await page.emulateMedia({ colorScheme: 'light' });
  assert.deepEqual(found, [], `${what}: no violation at level AA`);
}
