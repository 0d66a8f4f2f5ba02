// The account as the side bar and the greeting show it.
import { S, page } from './state.js';
import { $ } from './dom.js';
import { fa } from './format.js';
import { api } from './service.js';

const HELLO = 'سلام؛ چه کاری از دستم برمی‌آید؟';

export function paintMe() {
  const available = S.me?.credits?.available;
  $('bal-n').textContent = `اعتبار: ${available == null ? '…' : fa(available)}`;
  const name = typeof S.me?.name === 'string' ? S.me.name : '';
  $('who-name').textContent = name || 'حساب من';
  page.helloNode.querySelector('#hello-title').textContent = name
    ? `سلام ${name.split(' ')[0]}؛ چه کاری از دستم برمی‌آید؟` : HELLO;
}

// Failures are ignored; a 401 has already signed out inside api.
export async function refreshMe() {
  try {
    S.me = await api('/api/v1/me');
    paintMe();
  } catch {
    // The balance shown stays as it was.
  }
}
