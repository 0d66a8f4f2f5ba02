// The small markdown subset of chat replies. Everything from the text is escaped before
// any markup is added, so the reply can never inject markup of its own.
import { esc } from './format.js';

const BULLET = /^\s*[-*•]\s+(.*)$/;
const NUMBERED = /^\s*[0-9۰-۹]+[.)]\s+(.*)$/;
const HEADING = /^#{1,4}\s+(.*)$/;
const BLANK = /^\s*$/;
const LANGUAGE_LINE = /^[A-Za-z0-9_-]*\n/;

function inline(text) {
  return text
    .replace(/`([^`]+)`/g, '<code>$1</code>')
    .replace(/\*\*([^*]+)\*\*/g, '<b>$1</b>');
}

function code(piece) {
  return `<pre><code>${esc(piece.replace(LANGUAGE_LINE, ''))}</code></pre>`;
}

function prose(piece) {
  let out = '';
  let list = null;
  let para = [];
  const flush = () => {
    if (para.length) out += `<p>${inline(para.join('<br>'))}</p>`;
    para = [];
  };
  const open = (kind) => {
    if (list === kind) return;
    if (list) out += `</${list}>`;
    list = kind;
    if (kind) out += `<${kind}>`;
  };
  for (const line of esc(piece).split('\n')) {
    const bullet = BULLET.exec(line);
    const item = bullet ?? NUMBERED.exec(line);
    if (item) {
      flush();
      open(bullet ? 'ul' : 'ol');
      out += `<li>${inline(item[1])}</li>`;
      continue;
    }
    open(null);
    const heading = HEADING.exec(line);
    if (heading) {
      flush();
      out += `<h4>${inline(heading[1])}</h4>`;
    } else if (BLANK.test(line)) {
      flush();
    } else {
      para.push(line);
    }
  }
  flush();
  open(null);
  return out;
}

// Every line ending reads as a line feed: CR LF, a lone CR and the Unicode line and paragraph
// separators.
const LINE_END = /\r\n?|[\u2028\u2029]/g;

export function md(text) {
  return String(text ?? '').replace(LINE_END, '\n').split('```')
    .map((piece, i) => (i % 2 ? code(piece) : prose(piece)))
    .join('');
}
