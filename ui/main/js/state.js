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

// helloNode: the hello block, kept while it is out of the message list. toastT: the toast's
// hide timer. viewing: the asset shown in the viewer. convsRead: the stored conversations were
// read at an entry of this run. notKeptTold: the person was told that storage is full.
export const page = {
  helloNode: null,
  toastT: 0,
  viewing: null,
  convsRead: false,
  notKeptTold: false,
};
