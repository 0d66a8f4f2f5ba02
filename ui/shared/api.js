// The service client as the pages use it: the request functions and the chat request bound to the
// base URL of the build (request.js and chat.js take any base, for tests).
//
//   main window:  const api = createMainApi({ getKey: () => S.key, onUnauthorized: signedOut });
//                 const chat = createChat({ getKey: () => S.key });
//   runner:       const api = createRunnerApi({ getKey: () => S.key });
//                 const t = await createTask(api, { goal, client });
import { API } from './config.js';
import { createMainApi as mainApiAt, createRunnerApi as runnerApiAt } from './request.js';
import { createChat as chatAt } from './chat.js';

export { API };
export { ApiError, NO_ANSWER_MESSAGE } from './errors.js';
export { readChatStream } from './chat-stream.js';
export { createTask, MAX_STEPS } from './task.js';

export const createMainApi = (options) => mainApiAt({ base: API, ...options });
export const createRunnerApi = (options) => runnerApiAt({ base: API, ...options });
export const createChat = (options) => chatAt({ base: API, ...options });
