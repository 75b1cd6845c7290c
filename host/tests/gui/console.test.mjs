// The UI inside the real host against the stand-in service: signing in, quitting the app
// and starting it again lands in the console through the service's refresh cookie.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { HostApp, startStandIn, signIn, serviceBinary } from './lib/e2e.mjs';
import { skipWhenMissing } from './lib/prerequisites.mjs';

const repo = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../../..');
const settings = JSON.parse(fs.readFileSync(process.env.VT_DEMO_SETTINGS
  ?? path.join(repo, 'demo-service', 'settings.json'), 'utf8'));
const admin = settings.administrators.find((a) => a.role === 'SuperAdministrator' && !a.totpSecret
  && (a.status === undefined || a.status === 'Active'));

const skip = skipWhenMissing(fs.existsSync(serviceBinary) ? false : `no stand-in service at ${serviceBinary}`);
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
