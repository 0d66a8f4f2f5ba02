// axe-core on a page as it stands, in the light and the dark palette, at level AA of WCAG 2.2,
// with the contrast of the controls' edges, which axe leaves out.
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

// Every control that draws an edge (a border, or an inset ring as the toggles draw) draws it at
// 3:1 at least against what lies around it; a disabled control needs none. Evaluated in the page.
function weakEdges() {
  const parse = (text) => {
    const m = /^rgba?\(([^)]*)\)$/.exec(text.trim());
    if (!m) return null;
    const [r, g, b, a = 1] = m[1].split(/[\s,/]+/).filter(Boolean).map(Number);
    return [r, g, b, a];
  };
  const over = ([r, g, b, a], [br, bg, bb]) => [r * a + br * (1 - a), g * a + bg * (1 - a), b * a + bb * (1 - a), 1];
  // The colour an element's background shows, over all that lies behind it.
  const backdrop = (el) => {
    const layers = [];
    for (let n = el; n; n = n.parentElement) {
      const c = parse(getComputedStyle(n).backgroundColor);
      if (c && c[3] > 0) layers.push(c);
      if (c && c[3] === 1) break;
    }
    return layers.reduceRight((below, c) => over(c, below), [255, 255, 255, 1]);
  };
  const lum = ([r, g, b]) => [r, g, b].map((v) => {
    const c = v / 255;
    return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  }).reduce((sum, c, i) => sum + c * [0.2126, 0.7152, 0.0722][i], 0);
  const ratio = (x, y) => {
    const [hi, lo] = [lum(x), lum(y)].sort((p, q) => q - p);
    return (hi + 0.05) / (lo + 0.05);
  };
  const edgeOf = (style) => {
    if (parseFloat(style.borderTopWidth) > 0 && style.borderTopStyle !== 'none') {
      const c = parse(style.borderTopColor);
      if (c?.[3] > 0) return c;
    }
    const ring = /(rgba?\([^)]*\)) 0px 0px 0px [\d.]+px inset/.exec(style.boxShadow);
    return ring ? parse(ring[1]) : null;
  };
  const name = (el) => el.id ? `#${el.id}` : `${el.localName}.${[...el.classList].join('.')}`;
  const weak = [];
  for (const el of document.querySelectorAll('button, input, select, textarea, .composer, .seg, .choices')) {
    if (el.disabled || !el.checkVisibility({ opacityProperty: true, visibilityProperty: true })) continue;
    const edge = edgeOf(getComputedStyle(el));
    if (!edge) continue;
    const around = backdrop(el.parentElement);
    const r = ratio(over(edge, backdrop(el)), around);
    if (r < 3) weak.push(`${name(el)}: ${r.toFixed(2)}:1`);
  }
  return weak;
}

export async function assertAccessible(page, what, { schemes = ['light', 'dark'] } = {}) {
  const found = [];
  for (const scheme of schemes) {
    await page.emulateMedia({ colorScheme: scheme });
    // Colours are read once the palette's transitions have ended.
    await page.evaluate(() => Promise.all(document.getAnimations()
      .filter((a) => a instanceof CSSTransition).map((a) => a.finished.catch(() => {}))));
    for (const v of await violations(page)) found.push({ scheme, ...v });
    const weak = await page.evaluate(weakEdges);
    if (weak.length) found.push({ scheme, rule: 'control-edge-contrast', nodes: weak });
  }
  await page.emulateMedia({ colorScheme: 'light' });
  assert.deepEqual(found, [], `${what}: no violation at level AA`);
}
