// The UI inside the real host against the stand-in service: signing in, quitting the app
// and starting it again lands in the console through the service's refresh cookie.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { HostApp, startStandIn, signIn, demoAdministrator, skipWithoutStandIn } from './lib/e2e.mjs';

const admin = demoAdministrator;

const skip = skipWithoutStandIn();
let service;
before(async () => { if (!skip) service = await startStandIn(); });
after(async () => { await service?.stop(); });

test('an administrator signed in inside the app is still signed in after quitting and starting again',
  { skip }, async () => {
    const app = new HostApp();
    try {
      const first = await app.start();
      await signIn(first, admin.email, admin.password);
      await first.waitForText(admin.displayName);
      await first.waitFor('h1', { text: 'Dashboard' });

      const second = await app.restart();
      await second.waitForText(admin.displayName);
      await second.waitFor('h1', { text: 'Dashboard' });
      const inHost = await second.run('() => typeof window.varnelHost === "object"');
      assert.deepEqual(inHost, { ok: true, value: true }, 'the page knows it runs inside the host');
      const buttons = await second.findAll('input[type="password"]');
      assert.equal(buttons.length, 0, 'the sign-in form must not be shown again');
    } finally {
      await app.stop();
      app.remove();
    }
  });
