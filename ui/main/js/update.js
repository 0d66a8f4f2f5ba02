// The side bar's notice of a newer version at the service.
import { S } from './state.js';
import { $, show } from './dom.js';
import { invoke } from './host.js';
import { API, api } from './service.js';
import { isNewer } from './version.js';
import { onEnter, onWire } from './hooks.js';

// Offline or failing, the notice stays as it was.
export async function checkUpdate() {
  let answer;
  try {
    answer = await api('/api/v1/desktop/version', { auth: false });
  } catch {
    return;
  }
  const latest = answer?.latest;
  show('update', latest != null && isNewer(latest, S.version));
}

onEnter(checkUpdate);
onWire(() => {
  $('update').addEventListener('click', () => {
    invoke('open_url', { url: `${API}/download` }).catch(() => {});
  });
});
