// The two macOS permissions and the person's one-time consent, asked before a task is created.
import { holdForDialog, stopping } from './state.js';
import { CONSENT_DESKTOP, DLG, NO_PERMS, NO_PERMS_DESKTOP, PERMS } from './texts.js';

const BOTH = { screen: true, accessibility: true };

// What the permission sheet shows for one reading of the permissions.
export function permPaint(perms, askedScreen) {
  const row = (ok) => ({ ok, state: ok ? PERMS.granted : PERMS.missing });
  const restartHint = askedScreen && !perms.screen;
  return {
    rows: { screen: row(perms.screen), accessibility: row(perms.accessibility) },
    restartPrimary: restartHint,
    hint: restartHint ? PERMS.hintRestart : PERMS.hintOpen,
  };
}

// face: the window's controls (faceOps).
export function permOps({ S, host, view, sleep, store, log, face }) {
  let sheet = null;

  async function readPerms() {
    try {
      const p = await host.invoke('perms');
      return { screen: p?.screen === true, accessibility: p?.accessibility === true };
    } catch {
      return BOTH;
    }
  }

  // A desktop whose own dialog grants access (the host shows it and waits for the answer).
  async function ensureDesktopPerms() {
    const perms = await readPerms();
    if (perms.screen && perms.accessibility) return true;
    const release = holdForDialog(S);
    await face.watch(false);
    try {
      return (await host.invoke('request_perm', { kind: 'screen' })) === true;
    } catch (e) {
      log.error('request_perm', e);
      return false;
    } finally {
      release();
    }
  }

  async function ensurePerms() {
    if (S.limits?.permission_dialog === true) return ensureDesktopPerms();
    if (S.os !== 'macos') return true;
    let perms = await readPerms();
    if (perms.screen && perms.accessibility) return true;

    const release = holdForDialog(S);
    await face.watch(false);
    view.showPerms({ title: PERMS.title, text: PERMS.text });
    let askedScreen = false;
    const paint = () => view.paintPerms(permPaint(perms, askedScreen));

    return new Promise((resolve) => {
      const close = (answer) => {
        if (sheet !== current) return;
        sheet = null;
        S.permsDone = null;
        view.hidePerms();
        release();
        resolve(answer);
      };
      const current = {
        ask(kind) {
          if (kind === 'screen') askedScreen = true;
          face.quiet('request_perm', { kind });
          paint();
        },
        async restart() {
          face.report({ type: 'done', status: 'stopped', summary: PERMS.relaunched });
          await sleep(300);
          host.invoke('relaunch').catch((e) => log.error('relaunch', e));
        },
        later: () => close(false),
      };
      sheet = current;
      S.permsDone = close;

      (async () => {
        while (sheet === current) {
          await sleep(1500);
          if (sheet !== current) return;
          perms = await readPerms();
          if (sheet !== current) return;
          paint();
          if (perms.screen && perms.accessibility) close(true);
        }
      })();

      paint();
      face.mode('dialog');
      if (stopping(S)) close(false);
    });
  }

  // The sheet's buttons; pressed while no sheet is open they do nothing.
  const permAsk = (kind) => sheet?.ask(kind);
  const permRestart = () => sheet?.restart();
  const permLater = () => sheet?.later();

  // The summary when permission was not given.
  const noPermsText = () => (S.limits?.permission_dialog === true ? NO_PERMS_DESKTOP : NO_PERMS);

  async function ensureConsent() {
    if (store.get('consent')) return true;
    const { title, yes, no } = DLG.consent;
    const list = [...DLG.consent.list];
    if (S.limits?.esc_twice === false) list[list.length - 1] = CONSENT_DESKTOP.noEsc;
    if (S.limits?.keyboard_typing === false) list.push(CONSENT_DESKTOP.clipboard);
    if (S.limits?.silent_grant === true) list.push(CONSENT_DESKTOP.silentGrant);
    const answer = await face.dialog({ title, yes, no, list });
    if (answer === true) store.set('consent', '1');
    return answer === true;
  }

  return { ensurePerms, ensureConsent, noPermsText, permAsk, permRestart, permLater };
}
