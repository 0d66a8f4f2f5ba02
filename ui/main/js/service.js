// The main window's service client: requests carry the signed-in key, and a 401 to a keyed
// request signs out before it fails.
import { createMainApi, createChat, API } from '/shared/api.js';
import { S } from './state.js';
import { signedOut } from './session.js';

export { API };
export const api = createMainApi({ getKey: () => S.key, onUnauthorized: signedOut });
export const chat = createChat({ getKey: () => S.key });
