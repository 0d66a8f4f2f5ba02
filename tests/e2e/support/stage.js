// The stage most journeys play on: the stand-in, optionally the test window, and the app
// signed in with a profile of its own; and its teardown, each part ended by its process id.
// `env` goes to both the app and the test window (for instance GDK_SCALE).
import { startFixture } from './fixture.js';
import { startStandIn } from './standin.js';
import { enterWithKey, newProfile, openApp } from './session.js';

export async function openStage(name, { fixture = false, service = {}, env = {} } = {}) {
  const profile = newProfile(name);
  Object.assign(profile.env, env);
  const svc = await startStandIn(service);
  const fx = fixture ? await startFixture({ env }) : undefined;
  const app = await openApp({ env: profile.env, log: name });
  await enterWithKey(app, svc.key);
  return { profile, svc, fx, app };
}

export async function closeStage({ app, fx, svc, profile } = {}) {
  await app?.close();
  await fx?.stop();
  await svc?.stop();
  profile?.remove();
}
