// The host process, its window and the single instance, observed from outside: X windows
// (xdotool), exit codes and close requests as a window manager sends them.
import { test, describe, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {
  makeHome, launch, launchAndWait, stop, visibleWindows, allWindows, until, requestClose,
  writeSettings,
} from './lib/host.mjs';

const homes = [];
function home() {
  const h = makeHome();
  homes.push(h);
  return h;
}
after(() => homes.forEach((h) => h.remove()));

// The host once its start-up is over: whatever it showed or hid, the display has done.
async function running(h, args = []) {
  const host = launch(h, args);
  await host.started;
  if ((await allWindows(host.child.pid)).length === 0) {
    await stop(host);
    assert.fail(`the host started without its main window: ${host.output()}`);
  }
  return host;
}

async function waitVisible(host) {
  return until(async () => {
    const ids = await visibleWindows(host.child.pid);
    return ids.length > 0 ? ids : null;
  }, 30000, 'a visible window');
}

// Right after start-up: no later step may have shown the window again.
async function startedHidden(host) {
  assert.deepEqual(await visibleWindows(host.child.pid), [], 'no visible window once started');
  assert.equal(host.child.exitCode, null, 'the host must keep running while hidden');
}

describe('start-up arguments', () => {
  const cases = [
    { args: ['--minimized'], hidden: true },
    { args: ['--minimized', '--minimized'], hidden: true },
    { args: ['--other', '--minimized'], hidden: true },
    { args: [], hidden: false },
    { args: ['--Minimized'], hidden: false },
    { args: ['--minimized=yes'], hidden: false },
    { args: ['-minimized'], hidden: false },
  ];
  for (const { args, hidden } of cases) {
    test(`${JSON.stringify(args)} ${hidden ? 'starts with no visible window' : 'shows the window'}`, async () => {
      const host = await running(home(), args);
      try {
        if (hidden) await startedHidden(host);
        else assert.equal((await waitVisible(host)).length, 1);
      } finally {
        await stop(host);
      }
    });
  }
});

describe('single instance', () => {
  for (const args of [[], ['--minimized']]) {
    test(`a second launch with ${JSON.stringify(args)} exits 0 and leaves one visible window`, async () => {
      const h = home();
      const first = await running(h);
      try {
        await waitVisible(first);
        const second = await launchAndWait(h, args);
        assert.equal(second.code, 0, second.output);
        assert.equal(first.child.exitCode, null);
        assert.deepEqual(await visibleWindows(), await visibleWindows(first.child.pid));
        assert.equal((await visibleWindows()).length, 1);
      } finally {
        await stop(first);
      }
    });
  }

  test('a second launch shows the window of a first one started minimized', async () => {
    const h = home();
    const first = await running(h, ['--minimized']);
    try {
      await startedHidden(first);
      const second = await launchAndWait(h);
      assert.equal(second.code, 0, second.output);
      assert.equal((await waitVisible(first)).length, 1);
    } finally {
      await stop(first);
    }
  });

  test('after a crash of the first instance the next launch runs as the first', async () => {
    const h = home();
    const crashed = await running(h);
    crashed.child.kill('SIGKILL');
    await crashed.exited;
    // The crash left its socket file behind.
    assert.ok(fs.readdirSync(h.runtime).some((name) => name.startsWith('com.varnelpro.screenmonitor')));
    const next = await running(h);
    try {
      assert.equal((await waitVisible(next)).length, 1);
      const third = await launchAndWait(h);
      assert.equal(third.code, 0, third.output);
      assert.equal(next.child.exitCode, null);
    } finally {
      await stop(next);
    }
  });

  test('instances of different users (runtime folders) do not meet', async () => {
    const a = await running(home());
    const b = await running(home());
    try {
      assert.equal((await waitVisible(a)).length, 1);
      assert.equal((await waitVisible(b)).length, 1);
    } finally {
      await stop(a);
      await stop(b);
    }
  });
});

describe('closing the window', () => {
  const cases = [
    { name: 'no settings file', prepare: () => {}, ends: true },
    {
      name: 'a chosen folder',
      prepare: (h) => {
        const folder = path.join(h.root, 'archive');
        fs.mkdirSync(folder);
        writeSettings(h, folder);
      },
      ends: false,
    },
    {
      name: 'a settings file naming a deleted folder',
      prepare: (h) => {
        const folder = path.join(h.root, 'gone');
        fs.mkdirSync(folder);
        writeSettings(h, folder);
        fs.rmdirSync(folder);
      },
      ends: true,
    },
    {
      name: 'a settings file naming a plain file',
      prepare: (h) => {
        const file = path.join(h.root, 'plain.txt');
        fs.writeFileSync(file, 'x');
        writeSettings(h, file);
      },
      ends: true,
    },
    { name: 'a settings file with a null folder', prepare: (h) => writeSettings(h, null), ends: true },
  ];
  for (const { name, prepare, ends } of cases) {
    test(`with ${name} ${ends ? 'ends the process with 0' : 'only hides the window'}`, async () => {
      const h = home();
      prepare(h);
      const host = await running(h);
      try {
        const [id] = await waitVisible(host);
        await requestClose(id);
        if (ends) {
          const { code } = await host.exited;
          assert.equal(code, 0, host.output());
        } else {
          await until(async () => (await visibleWindows(host.child.pid)).length === 0, 30000, 'no visible window');
          // Still running with its window hidden: the next launch reaches it and shows it.
          const second = await launchAndWait(h);
          assert.equal(second.code, 0);
          assert.equal((await waitVisible(host)).length, 1);
        }
      } finally {
        await stop(host);
      }
    });
  }
});
