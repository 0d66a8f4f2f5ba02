// Everything the stand-in remembers between requests: accounts and their keys, browser sign-ins,
// jobs with their assets, computer tasks, the agent plan and the tunable settings.
import { createHash, randomBytes } from 'node:crypto';
import { DEMO_PLAN } from './plans.js';

// Fixed so that the demo and the tests can sign in without the browser.
export const DEMO_KEY = 'tk_live_0d3a6f1c9b2e4a7d8c5f0e1b2a3c4d5e6f708192';
export const KEY_PREFIX = 'tk_live_';

export const DEFAULT_CONFIG = Object.freeze({
  job_queued_ms: 1000,
  job_running_ms: 3000,
  chat_piece_ms: 30,
  step_delay_ms: 400,
  latest_version: '0.4.0',
  price_units: 15,
  agent_enabled: true,
  chat_credits: 2,
  step_credits: 1,
  video_bytes: 0,
  task_steps: 0,
});

export const newKey = () => KEY_PREFIX + randomBytes(20).toString('hex');

// The code the person compares with the app: SHA-256 of the state, first six hex digits.
export const confirmCode = (state) =>
  createHash('sha256').update(state, 'utf8').digest('hex').slice(0, 6).toUpperCase();

export class Store {
  constructor(config = {}) {
    this.initialConfig = { ...DEFAULT_CONFIG, ...config };
    this.timers = new Set();
    this.reset();
  }

  reset() {
    this.clearTimers();
    this.config = { ...this.initialConfig };
    this.accounts = new Map(); // key -> account
    this.signins = new Map(); // state -> { state, code, confirmed, key, claimed, seen }
    this.jobs = new Map(); // id -> job
    this.assets = new Map(); // id -> { id, owner, kind, prompt, aspect, index }
    this.tasks = new Map(); // id -> task
    this.plan = DEMO_PLAN;
    this.counter = 0;
    this.nextTaskId = 101;
    this.addAccount({ name: 'کاربر نمونه', available: 500 }, DEMO_KEY);
  }

  nextId(prefix) {
    this.counter += 1;
    return `${prefix}_${this.counter.toString(36).padStart(4, '0')}`;
  }

  addAccount({ name = 'کاربر تازه', available = 100 } = {}, key = newKey()) {
    const account = { id: this.nextId('acc'), name, credits: { available } };
    this.accounts.set(key, account);
    return { key, account };
  }

  // Another key for the same account, as a finished browser sign-in issues.
  issueKey(account) {
    const key = newKey();
    this.accounts.set(key, account);
    return key;
  }

  accountOf(key) {
    return this.accounts.get(key);
  }

  signin(state) {
    let record = this.signins.get(state);
    if (!record) {
      record = { state, code: confirmCode(state), confirmed: false, key: null, claimed: false, seen: Date.now() };
      this.signins.set(state, record);
    }
    return record;
  }

  confirmSignin(state, account = this.accounts.get(DEMO_KEY)) {
    const record = this.signin(state);
    if (!record.confirmed) {
      record.confirmed = true;
      record.key = this.issueKey(account);
    }
    return record;
  }

  // The newest sign-in that has not been confirmed, for tests that never see the state.
  pendingSignin() {
    let newest = null;
    for (const r of this.signins.values()) {
      if (!r.confirmed && (!newest || r.seen >= newest.seen)) newest = r;
    }
    return newest;
  }

  later(ms, fn) {
    const timer = setTimeout(() => {
      this.timers.delete(timer);
      fn();
    }, ms);
    this.timers.add(timer);
  }

  clearTimers() {
    for (const timer of this.timers) clearTimeout(timer);
    this.timers.clear();
  }
}
