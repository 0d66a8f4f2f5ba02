// Reply markdown (CommonMark with tables, links found in the text and $…$ formulas) turned into
// markup. Raw HTML in the text is never markup: markdown-it escapes it, and drops links of
// unsafe schemes. The view sanitizes the result once more before it enters the page.
import MarkdownIt from 'markdown-it';
import { tex } from '@mdit/plugin-tex';
import { esc } from './format.js';
import { highlight } from './code-highlight.js';
import { texHtml } from './math.js';
import { firstStrong } from './text-direction.js';

export const COPY_LABEL = 'کپی';

const parser = new MarkdownIt({ html: false, linkify: true, breaks: true });
// Pictures from the text would load from anywhere; the page shows none of them.
parser.disable('image');

// Each block that holds text takes its direction from its first strong letter; code is
// always left-to-right and isolated.
const TEXT_BLOCKS = new Set(['paragraph_open', 'heading_open', 'th_open', 'td_open']);
const HOLDERS = new Set(['bullet_list_open', 'ordered_list_open', 'list_item_open', 'blockquote_open',
  'table_open']);

// Code and formulas carry their own direction, so they do not decide their block's.
const inlineDirection = (token) => {
  for (const child of token.children ?? []) {
    const dir = child.type === 'text' ? firstStrong(child.content) : null;
    if (dir) return dir;
  }
  return null;
};

// The direction of the text from `from` up to the `close` token of `level` (or to the end).
function directionFrom(tokens, from, close, level) {
  for (let i = from; i < tokens.length; i++) {
    const token = tokens[i];
    if (close && token.type === close && token.level === level) return null;
    const dir = token.type === 'inline' ? inlineDirection(token) : null;
    if (dir) return dir;
  }
  return null;
}

parser.core.ruler.push('direction', (state) => {
  const { tokens } = state;
  tokens.forEach((token, i) => {
    if (TEXT_BLOCKS.has(token.type)) token.attrSet('dir', 'auto');
    else if (HOLDERS.has(token.type)) {
      const dir = directionFrom(tokens, i + 1, token.type.replace(/_open$/, '_close'), token.level);
      if (dir) token.attrSet('dir', dir);
    }
  });
  state.env.dir = directionFrom(tokens, 0, null, 0);
});

parser.renderer.rules.code_inline = (tokens, i) => `<code dir="ltr">${esc(tokens[i].content)}</code>`;

function codeBlock(code, info) {
  const label = info.trim().split(/\s+/)[0];
  const name = label.toLowerCase();
  const body = (name ? highlight(code, name) : null) ?? esc(code);
  const head = `<div class="code-head">${label ? `<span class="code-lang">${esc(label)}</span>` : ''}`
    + `<button type="button" class="code-copy">${COPY_LABEL}</button></div>`;
  const classes = name ? ` class="language-${esc(name)}"` : '';
  return `<div class="code-block" dir="ltr">${head}<pre dir="ltr"><code${classes}>${body}</code></pre></div>`;
}

parser.renderer.rules.fence = (tokens, i) => codeBlock(tokens[i].content, tokens[i].info);
parser.renderer.rules.code_block = (tokens, i) => codeBlock(tokens[i].content, '');

// After the fence rule: a ```math block is a formula.
parser.use(tex, { render: (source, display) => texHtml(source, display), mathFence: true });

// Every line ending reads as a line feed: CR LF, a lone CR and the Unicode line and paragraph
// separators.
const LINE_END = /\r\n?|[\u2028\u2029]/g;

// Where each line of `text` starts.
function lineStarts(text) {
  const starts = [0];
  for (let at = text.indexOf('\n'); at >= 0; at = text.indexOf('\n', at + 1)) starts.push(at + 1);
  return starts;
}

// A reply drawn as markup, one piece per top-level block, each whole in itself:
//   { source, blocks: [markup], offsets: [where each block starts in source], dir, references }
// `dir` is the direction of the reply's first strong letter (or null). Given the drawing of an
// earlier text that this one extends (a streamed reply), the blocks before its last are kept and
// only the rest is read again: text added at the end can change the last block only, unless the
// reply defines link references, which reach back, and is then read whole.
export function mdDrawing(text, before = null) {
  const source = String(text ?? '').replace(LINE_END, '\n');
  const reuse = before && !before.references && before.blocks.length > 1 && source.startsWith(before.source);
  const kept = reuse ? before.blocks.length - 1 : 0;
  const from = reuse ? before.offsets[kept] : 0;
  const tail = source.slice(from);
  const env = {};
  const tokens = parser.parse(tail, env);
  if (reuse && env.references) return mdDrawing(source);
  const blocks = before?.blocks.slice(0, kept) ?? [];
  const offsets = before?.offsets.slice(0, kept) ?? [];
  const starts = lineStarts(tail);
  let start = 0;
  tokens.forEach((token, i) => {
    if (token.level !== 0 || token.nesting === 1) return;
    blocks.push(parser.renderer.render(tokens.slice(start, i + 1), parser.options, env));
    offsets.push(from + starts[tokens[start].map[0]]);
    start = i + 1;
  });
  return { source, blocks, offsets, dir: (reuse ? before.dir : null) ?? env.dir, references: !!env.references };
}

export function md(text, env = {}) {
  const drawing = mdDrawing(text);
  env.dir = drawing.dir;
  return drawing.blocks.join('');
}
