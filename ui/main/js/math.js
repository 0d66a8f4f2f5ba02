// Formulas by KaTeX, fetched with its style sheet the first time a reply holds one. Until then,
// and for a formula KaTeX cannot read, the source shows as code.
import { boundedCache } from './bounded-cache.js';
import { esc } from './format.js';
import { lazyModule } from './lazy-module.js';

const STYLE = '/shared/katex/katex.min.css';

const katex = lazyModule(async () => {
  const module = await import('katex');
  if (typeof document !== 'undefined' && !document.querySelector(`link[href="${STYLE}"]`)) {
    const link = document.createElement('link');
    link.rel = 'stylesheet';
    link.href = STYLE;
    document.head.append(link);
  }
  return module.default;
});

const cached = boundedCache(200);

// Formulas read left to right whatever surrounds them, and leave their block's direction alone.
const wrap = (html, display) => (display
  ? `<div class="math" dir="ltr">${html}</div>` : `<span class="math" dir="ltr">${html}</span>`);

function source(tex, display) {
  const mark = display ? '$$' : '$';
  return wrap(`<code class="math-source">${esc(mark + tex + mark)}</code>`, display);
}

export function texHtml(tex, display) {
  const engine = katex();
  tex = tex.trim();
  if (!engine) return source(tex, display);
  return cached(`${display ? 'D' : 'I'}${tex}`, () => {
    try {
      return wrap(engine.renderToString(tex, { displayMode: display, throwOnError: true }), display);
    } catch {
      return source(tex, display);
    }
  });
}
