// What the host keeps for the user under the configuration, data and cache folders (the
// settings file, the autostart entry, the web view's cookie file holding the refresh
// cookie, its storage and caches) is the user's alone: folders 0700 and files 0600, from
// creation. The home starts without those folders, as on a first login, so the folders
// the host makes on the way count too.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { HostApp, startStandIn, signIn, demoAdministrator, skipWithoutStandIn } from './lib/e2e.mjs';
import { appId, until } from './lib/host.mjs';

const admin = demoAdministrator;

const skip = skipWithoutStandIn();
let service;
before(async () => { if (!skip) service = await startStandIn(); });
after(async () => { await service?.stop(); });

const octal = (mode) => (mode & 0o7777).toString(8).padStart(4, '0');

// Every entry under the roots (the roots included) whose mode is not 0700 for a folder or
// 0600 for a file, as "<mode> <path>" lines.
function opened(roots) {
  const found = [];
  const walk = (entry) => {
    const info = fs.lstatSync(entry);
    const wanted = info.isDirectory() ? 0o700 : info.isFile() ? 0o600 : null;
    if ((info.mode & 0o7777) !== wanted) found.push(`${octal(info.mode)} ${entry}`);
    if (info.isDirectory()) for (const name of fs.readdirSync(entry)) walk(path.join(entry, name));
  };
  roots.filter((root) => fs.existsSync(root)).forEach(walk);
  return found;
}

test('the settings, the autostart entry, the cookie file and the caches are private to the user from creation',
  { skip }, async () => {
    const app = new HostApp({ home: { xdgFolders: false } });
    const { config, data, cache, root } = app.home;
    const cookieFile = path.join(data, appId, 'cookies.sqlite');
    const autostartFile = app.home.autostartFile;
    const folder = path.join(root, 'archive');
    fs.mkdirSync(folder);
    try {
      const session = await app.start();
      await signIn(session, admin.email, admin.password);
      await session.waitForText(admin.displayName);
      for (const [command, args] of [['archive_set_folder', { folder }], ['autostart_set', { enabled: true }]]) {
        const answer = await session.run('(c, a) => window.varnelHost.invoke(c, a)', command, args);
        assert.equal(answer.ok, true, `${command}: ${answer.message}`);
      }
      await until(() => fs.existsSync(cookieFile) && fs.statSync(cookieFile).size > 0, 30000, 'the cookie file');
      assert.ok(fs.existsSync(app.home.settingsFile), 'the settings file was written');
      assert.ok(fs.existsSync(autostartFile), 'the autostart entry was written');
      assert.deepEqual(opened([config, data, cache]), [], 'while the app runs');

      // What the web view writes as it ends counts as well.
      await app.stop();
      assert.deepEqual(opened([config, data, cache]), [], 'after the app ended');
    } finally {
      await app.stop();
      app.remove();
    }
  });
