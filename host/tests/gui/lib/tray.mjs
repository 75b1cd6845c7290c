// The host's tray icon as a desktop's notification area sees it: a StatusNotifierItem and
// its dbusmenu on the session bus, reached with gdbus.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import fs from 'node:fs';
import { until, hostBinary } from './host.mjs';

const run = promisify(execFile);
export const itemPath = '/org/ayatana/NotificationItem/varnelteam_main';

async function gdbus(...args) {
  const { stdout } = await run('gdbus', ['call', '--session', ...args]);
  return stdout;
}

async function busNames() {
  const out = await gdbus('--dest', 'org.freedesktop.DBus', '--object-path', '/org/freedesktop/DBus',
    '--method', 'org.freedesktop.DBus.ListNames');
  return [...out.matchAll(/'(:[0-9.]+)'/g)].map((m) => m[1]);
}

async function pidOf(name) {
  const out = await gdbus('--dest', 'org.freedesktop.DBus', '--object-path', '/org/freedesktop/DBus',
    '--method', 'org.freedesktop.DBus.GetConnectionUnixProcessID', name).catch(() => '');
  return Number(/uint32 (\d+)/.exec(out)?.[1] ?? -1);
}

async function exportsItem(name) {
  try {
    await gdbus('--timeout', '5', '--dest', name, '--object-path', itemPath, '--method',
      'org.freedesktop.DBus.Properties.Get', 'org.kde.StatusNotifierItem', 'Id');
    return true;
  } catch {
    return false;
  }
}

const isHost = (pid) => {
  try {
    return fs.readlinkSync(`/proc/${pid}/exe`) === fs.realpathSync(hostBinary);
  } catch {
    return false;
  }
};

// Every bus connection of a host process that exports the tray item: [{ name, pid }].
// Only host processes are asked: other clients may never answer a call.
export async function trayItems(accept = isHost) {
  const found = [];
  for (const name of await busNames()) {
    const pid = await pidOf(name);
    if (accept(pid) && await exportsItem(name)) found.push({ name, pid });
  }
  return found;
}

// The tray item of one process, once it exists.
export async function trayOf(pid) {
  return until(async () => (await trayItems((p) => p === pid))[0], 30000, 'the tray icon');
}

export async function properties(tray) {
  const out = await gdbus('--dest', tray.name, '--object-path', itemPath, '--method',
    'org.freedesktop.DBus.Properties.GetAll', 'org.kde.StatusNotifierItem');
  const text = (key) => new RegExp(`'${key}': <'([^']*)'>`).exec(out)?.[1];
  return { id: text('Id'), title: text('Title'), status: text('Status'), iconName: text('IconName'), iconThemePath: text('IconThemePath') };
}

// The menu's items in order: [{ id, label }].
export async function menu(tray) {
  const out = await gdbus('--dest', tray.name, '--object-path', `${itemPath}/Menu`, '--method',
    'com.canonical.dbusmenu.GetLayout', '--', '0', '-1', '[]');
  return [...out.matchAll(/\((\d+), \{'label': <'([^']*)'>/g)].map((m) => ({ id: Number(m[1]), label: m[2] }));
}

export async function clickItem(tray, id) {
  await gdbus('--dest', tray.name, '--object-path', `${itemPath}/Menu`, '--method',
    'com.canonical.dbusmenu.Event', '--', String(id), 'clicked', '<0>', '0');
}

// A middle click on the icon.
export async function secondaryActivate(tray) {
  await gdbus('--dest', tray.name, '--object-path', itemPath, '--method',
    'org.kde.StatusNotifierItem.SecondaryActivate', '--', '0', '0');
}
