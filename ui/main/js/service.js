// The main window's service client: requests carry the signed-in key, and a 401 to a keyed
// request signs out before it fails.
import { createMainApi, createChat, API } from '/shared/api.js';
import { S } from './state.js';
import { signedOut } from './session.js';

export { API };
// The longest wait for the account record at entry and for each claim of a sign-in.
export const CALL_LIMIT_MS = 15000;
export const api = createMainApi({ getKey: () => S.key, onUnauthorized: signedOut });
export const chat = createChat({ getKey: () => S.key });
