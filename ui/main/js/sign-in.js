// Sign-in through the browser, free of the page: the connect page is opened with a state, then
// the key is claimed for that state until the person has confirmed there, the wait is cancelled
// or its time is up. The page supplies what each step does:
//
//   const flow = signInFlow({
//     openBrowser: (state) => ...,   // rejects with the opener's error
//     claim: (state) => ...,         // the claim's answer; rejects with an ApiError (404: not yet)
//     keepKey: (key) => ...,         // stores the key; rejects when the store refuses
//     useKey: (key) => ...,          // signs in with the key for this run
//     showError, showIdle, tell,     // the error line, the sign-in page at rest, a toast
//   });
//   flow.start(state); flow.cancel();
import { errorWords } from '../../shared/errors.js';

export const CLAIM_EVERY_MS = 1500;
export const LOGIN_WAIT_MS = 600000;
export const TIMED_OUT = 'ورود کامل نشد؛ دوباره «ورود با حساب تاروین» را بزن.';
export const KEY_NOT_KEPT = 'کلید حساب در این کامپیوتر نگه داشته نشد؛ دفعه‌ی بعد باید دوباره وارد شوی.';

const pause = (ms) => new Promise((resolve) => { setTimeout(resolve, ms); });

export function signInFlow({
  openBrowser, claim, keepKey, useKey, showError, showIdle, tell, sleep = pause, now = Date.now,
}) {
  // The token of the wait in progress. It is made before the browser is asked to open, so that
  // a cancel pressed meanwhile ends the wait before its first claim.
  let current = null;

  async function signIn(key) {
    current = null;
    let kept = true;
    try {
      await keepKey(key);
    } catch (e) {
      console.error('the key was not stored', e);
      kept = false;
    }
    await useKey(key);
    if (!kept) tell(KEY_NOT_KEPT);
  }

  async function start(state) {
    const run = Symbol('login');
    current = run;
    try {
      await openBrowser(state);
    } catch (e) {
      if (current !== run) return;
      current = null;
      showError(`مرورگر باز نشد: ${errorWords(e)}`);
      showIdle();
      return;
    }
    const deadline = now() + LOGIN_WAIT_MS;
    while (current === run && now() < deadline) {
      await sleep(CLAIM_EVERY_MS);
      if (current !== run) return;
      // A claim already sent is answered even if the wait is cancelled meanwhile.
      let answer;
      try {
        answer = await claim(state);
      } catch (e) {
        if (e?.status !== 404) showError(errorWords(e));
        continue;
      }
      if (answer?.key) {
        await signIn(answer.key);
        return;
      }
    }
    if (current === run) {
      current = null;
      showIdle();
      showError(TIMED_OUT);
    }
  }

  function cancel() {
    current = null;
    showIdle();
  }

  return { start, cancel };
}
