// The recommended models of each kind and the three model lists.
import { S } from './state.js';
import { $ } from './dom.js';
import { esc } from './format.js';
import { store } from './store.js';
import { api } from './service.js';
import { recommendedModels } from './convs.js';
import { runModels } from './hooks.js';

const LISTS = [['chat', 'chat-model', 'm-chat'], ['image', 'img-model', 'm-image'],
  ['video', 'vid-model', 'm-video']];

function fill(kind, listId, storedKey) {
  const list = $(listId);
  const models = S.models[kind];
  list.innerHTML = models.map((m) => `<option value="${esc(m.id)}">${esc(m.name)}</option>`).join('');
  const stored = store.get(storedKey, null);
  if (models.some((m) => String(m.id) === stored)) list.value = stored;
}

export async function loadModels() {
  for (const [kind] of LISTS) {
    try {
      S.models[kind] = recommendedModels((await api(`/api/v1/models?type=${kind}`))?.data);
    } catch {
      S.models[kind] = [];
    }
  }
  for (const args of LISTS) fill(...args);
  runModels();
}

export function modelOf(kind, id) {
  return S.models[kind]?.find((m) => String(m.id) === String(id)) ?? null;
}
