// One search field over every conversation kept (titles and messages). Results show the
// conversation and a snippet with the match marked, and open the conversation at that message.
// Ctrl+K focuses the field anywhere; Ctrl+F does so in the side bar's list.
import { $, show } from './dom.js';
import { esc } from './format.js';
import { errorWords } from './host.js';
import { comboOf, composing } from './key-rules.js';
import { searchHistory } from './history.js';
import { openConv, exportConvs, historyFailed } from './conversations.js';
import { messageOf, drawAllMsgs } from './messages.js';
import { tab } from './shell.js';
import { onWire } from './hooks.js';

const WAIT_MS = 150;
const OPEN = '\uE000';
const CLOSE = '\uE001';

let timer = 0;
let asked = 0;

// The host puts its marks around the match and removes any from the stored text: escaped
// first, they are the only markup the snippet gets.
export function markSnippet(snippet) {
  return esc(snippet).replaceAll(OPEN, '<mark>').replaceAll(CLOSE, '</mark>');
}

function renderResults(hits) {
  const list = $('search-results');
  list.innerHTML = hits.length
    ? hits.map((h) => `<div role="listitem"><button class="hit" data-conv="${esc(h.conv)}" data-msg="${esc(h.message)}">`
      + `<span class="hit-title" dir="auto">${esc(h.title || 'گفتگوی تازه')}</span>`
      + `<span class="hit-snippet" dir="auto">${markSnippet(h.snippet)}</span></button></div>`).join('')
    : '<p class="hit-none">چیزی پیدا نشد.</p>';
  show(list, true);
  show('conv-list', false);
}

function clearResults() {
  asked += 1;
  show('search-results', false);
  $('search-results').replaceChildren();
  show('conv-list', true);
}

async function runSearch(query) {
  const mine = ++asked;
  try {
    const hits = await searchHistory(query);
    if (mine === asked) renderResults(hits);
  } catch (e) {
    if (mine === asked) historyFailed(errorWords(e));
  }
}

function onInput() {
  clearTimeout(timer);
  const query = $('conv-search').value;
  if (!query.trim()) {
    clearResults();
    return;
  }
  timer = setTimeout(() => runSearch(query), WAIT_MS);
}

// The conversation opens scrolled to the message, which is marked for a moment.
async function openHit(button) {
  tab('chat');
  const id = button.dataset.msg;
  await openConv(button.dataset.conv, id);
  if (!id) return;
  drawAllMsgs();
  const target = [...$('msgs').children].find((el) => messageOf(el)?.id === id);
  if (!target) return;
  target.scrollIntoView({ block: 'center' });
  target.classList.add('found');
  setTimeout(() => target.classList.remove('found'), 2000);
}

export function focusSearch() {
  tab('chat');
  $('conv-search').focus();
  $('conv-search').select();
}

onWire(() => {
  const field = $('conv-search');
  field.addEventListener('input', onInput);
  field.addEventListener('keydown', (e) => {
    if (e.key !== 'Escape' || composing(e)) return;
    e.preventDefault();
    e.stopPropagation();
    field.value = '';
    clearResults();
  });
  $('search-results').addEventListener('click', (e) => {
    const hit = e.target.closest('.hit');
    if (hit) openHit(hit);
  });
  $('convs').addEventListener('keydown', (e) => {
    if (!composing(e) && comboOf(e) === 'ctrl+f') {
      e.preventDefault();
      focusSearch();
    }
  });
  $('export-md').addEventListener('click', () => exportConvs('', 'markdown'));
  $('export-json').addEventListener('click', () => exportConvs('', 'json'));
});
