// The tray icon of the real host, driven the way a desktop's notification area drives it.
import { test, describe, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { makeHome, launch, launchAndWait, stop, visibleWindows, allWindows, until, writeSettings } from './lib/host.mjs';
import { trayOf, trayItems, properties, menu, clickItem, secondaryActivate } from './lib/tray.mjs';

const homes = [];
function home() {
  const h = makeHome();
  homes.push(h);
  return h;
}
after(() => homes.forEach((h) => h.remove()));

async function started(h, args) {
  const host = launch(h, args);
  const tray = await trayOf(host.child.pid);
  await until(async () => (await allWindows(host.child.pid)).length > 0, 30000, 'the main window');
  return { host, tray };
}

const itemId = async (tray, label) => (await menu(tray)).find((item) => item.label === label).id;

// Quitting ends the process at once, possibly before it answers the click.
const quit = async (tray) => {
  await clickItem(tray, await itemId(tray, 'Quit (stops saving recordings)')).catch((error) => {
    if (!/NoReply/.test(error.message)) throw error;
  });
};

test('the tray icon has its tooltip, its icon and the two-item menu in order', async () => {
  const h = home();
  const { host, tray } = await started(h, []);
  try {
    const p = await properties(tray);
    assert.equal(p.title, 'VarnelTeam \u2014 saving recordings and screenshots');
    assert.equal(p.status, 'Active');
    const icon = path.join(p.iconThemePath, `${p.iconName}.png`);
    assert.deepEqual(fs.readFileSync(icon).subarray(0, 8), Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]));
    assert.deepEqual((await menu(tray)).map((item) => item.label), ['Open VarnelTeam', 'Quit (stops saving recordings)']);
  } finally {
    await stop(host);
  }
});

describe('tray actions', () => {
  const cases = [
    { name: '"Open VarnelTeam" shows a window started minimized', args: ['--minimized'], act: async (t) => clickItem(t, await itemId(t, 'Open VarnelTeam')), ends: false },
    { name: 'a middle click on the icon shows a window started minimized', args: ['--minimized'], act: (t) => secondaryActivate(t), ends: false },
    { name: '"Quit (stops saving recordings)" ends the process with 0', args: [], act: quit, ends: true },
    {
      name: '"Quit (stops saving recordings)" ends the process with 0 also while a folder is chosen',
      args: ['--minimized'],
      folder: true,
      act: quit,
      ends: true,
    },
  ];
  for (const { name, args, folder, act, ends } of cases) {
    test(name, async () => {
      const h = home();
      if (folder) {
        const dir = path.join(h.root, 'archive');
        fs.mkdirSync(dir);
        writeSettings(h, dir);
      }
      const { host, tray } = await started(h, args);
      try {
        if (args.includes('--minimized')) {
          await host.started;
          assert.deepEqual(await visibleWindows(host.child.pid), [], 'hidden once started');
        }
        await act(tray);
        if (ends) {
          assert.equal((await host.exited).code, 0, host.output());
        } else {
          assert.equal((await until(async () => {
            const ids = await visibleWindows(host.child.pid);
            return ids.length > 0 ? ids : null;
          }, 30000, 'the window shown')).length, 1);
          assert.equal(host.child.exitCode, null);
        }
      } finally {
        await stop(host);
      }
    });
  }
});

test('a second launch creates no second tray icon', async () => {
  const h = home();
  const { host } = await started(h, ['--minimized']);
  try {
    await host.started;
    assert.deepEqual(await visibleWindows(host.child.pid), []);
    const second = await launchAndWait(h, ['--minimized']);
    assert.equal(second.code, 0);
    // The window it shows tells that the first instance has handled the launch.
    await until(async () => (await visibleWindows(host.child.pid)).length > 0, 30000, 'the window shown');
    const items = await trayItems();
    assert.deepEqual(items.map((item) => item.pid), [host.child.pid]);
  } finally {
    await stop(host);
  }
});
