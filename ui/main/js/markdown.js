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

// The markup of a reply, one piece per top-level block, each whole in itself: a streamed reply
// is drawn again only where its blocks changed. `env.dir` is then the direction of the reply's
// first strong letter (or null).
export function mdBlocks(text, env = {}) {
  const tokens = parser.parse(String(text ?? '').replace(LINE_END, '\n'), env);
  const blocks = [];
  let start = 0;
  tokens.forEach((token, i) => {
    if (token.level === 0 && token.nesting !== 1) {
      blocks.push(parser.renderer.render(tokens.slice(start, i + 1), parser.options, env));
      start = i + 1;
    }
  });
  return blocks;
}

export const md = (text, env = {}) => mdBlocks(text, env).join('');
