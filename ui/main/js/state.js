// The main window's shared state: one record `S` for every module of the page, and the few
// values the frame holds beside it.

export const S = {
  key: null,
  os: 'windows',
  version: '0.4.0',
  me: null,
  models: { chat: [], image: [], video: [] },
  pcAllowed: false,
  mode: 'chat',
  convs: [],
  cur: null,
  streaming: null,
  task: null,
  assets: new Map(),
  gal: '',
};

// helloNode: the hello block, kept while it is out of the message list.
// loginRun: the token of the sign-in wait in progress. toastT: the toast's hide timer.
// viewing: the asset shown in the viewer.
export const page = {
  helloNode: null,
  loginRun: null,
  toastT: 0,
  viewing: null,
};
