// Draws a reply's markdown into an element of the page:
//
//   renderMarkdown(container, text)   // replaces the container's content; call again as it grows
//
// The markup of each block is sanitized by DOMPurify before it enters the page, links keep only
// web addresses and open in the person's browser through the host (never in the app's view),
// and code blocks copy their text. A drawing made while a code language or the formula library
// was still loading is made again once it has come.
import DOMPurify from 'dompurify';
import { mdDrawing, COPY_LABEL } from './markdown.js';
import { takeMissed, onModuleLoaded } from './lazy-module.js';
import { invoke, errorWords } from './host.js';
import { copyText } from './clipboard.js';
import { toast } from './shell.js';

const COPIED_LABEL = 'کپی شد';
const NOT_COPIED_LABEL = 'کپی نشد';
const CONFIRM_MS = 1500;
const WEB = new Set(['http:', 'https:']);

function webAddress(href) {
  try {
    return WEB.has(new URL(href).protocol);
  } catch {
    return false;
  }
}

// Any other address (another scheme, or a relative one that would lead the view away) leaves
// the link as plain text.
DOMPurify.addHook('afterSanitizeAttributes', (node) => {
  if (node.nodeName !== 'A') return;
  if (!webAddress(node.getAttribute('href'))) node.removeAttribute('href');
  node.removeAttribute('target');
  node.setAttribute('rel', 'noopener noreferrer');
});

// KaTeX's MathML keeps the formula's source as its text alternative.
const SANITIZE = {
  RETURN_DOM_FRAGMENT: true,
  USE_PROFILES: { html: true, mathMl: true },
  ADD_TAGS: ['semantics', 'annotation'],
  ADD_ATTR: ['encoding'],
};

function openLink(link) {
  invoke('open_link', { url: link.href }).catch((e) => toast(`مرورگر باز نشد: ${errorWords(e)}`));
}

async function copyCode(button) {
  const code = button.closest('.code-block')?.querySelector('pre code');
  if (!code) return;
  button.textContent = (await copyText(code.textContent)) ? COPIED_LABEL : NOT_COPIED_LABEL;
  setTimeout(() => { button.textContent = COPY_LABEL; }, CONFIRM_MS);
}

function onClick(e) {
  const link = e.target.closest?.('a');
  if (link) {
    e.preventDefault();
    if (link.hasAttribute('href') && e.type === 'click') openLink(link);
    return;
  }
  const copy = e.target.closest?.('.code-copy');
  if (copy && e.type === 'click') copyCode(copy);
}

const textOf = new WeakMap();
const waiting = new Set();
// What each container shows: the markup of each block and the nodes drawn from it.
const drawn = new WeakMap();
// The last drawing of each container's text, which the next one of a longer text builds on.
const drawings = new WeakMap();

// Blocks whose markup is unchanged keep their nodes (a streamed reply grows at its end, and a
// copy confirmation or a selection in an earlier block stays); the others are drawn anew.
function draw(container, blocks) {
  const before = drawn.get(container);
  const intact = before && before.nodes.flat().length === container.childNodes.length
    && before.nodes.every((ns) => ns.every((n) => n.parentNode === container));
  const old = intact ? before : { blocks: [], nodes: [] };
  if (!intact) container.replaceChildren();
  const nodes = [];
  let cursor = container.firstChild;
  blocks.forEach((html, i) => {
    const mine = old.nodes[i] ?? [];
    const after = mine.length ? mine[mine.length - 1].nextSibling : cursor;
    if (old.blocks[i] === html) {
      nodes.push(mine);
    } else {
      for (const n of mine) n.remove();
      const fresh = DOMPurify.sanitize(html, SANITIZE);
      nodes.push([...fresh.childNodes]);
      container.insertBefore(fresh, after);
    }
    cursor = after;
  });
  for (const n of old.nodes.slice(blocks.length).flat()) n.remove();
  drawn.set(container, { blocks, nodes });
}

onModuleLoaded(() => {
  const again = [...waiting];
  waiting.clear();
  for (const container of again) {
    drawings.delete(container);
    if (container.isConnected) renderMarkdown(container, textOf.get(container));
  }
});

export function renderMarkdown(container, text) {
  if (!textOf.has(container)) {
    container.addEventListener('click', onClick);
    container.addEventListener('auxclick', onClick);
  }
  textOf.set(container, text);
  takeMissed();
  const drawing = mdDrawing(text, drawings.get(container));
  if (takeMissed()) waiting.add(container);
  drawings.set(container, drawing);
  draw(container, drawing.blocks);
  if (drawing.dir) container.dir = drawing.dir;
  else container.removeAttribute('dir');
}
