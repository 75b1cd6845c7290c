// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  ARCHIVE_PATH_HEADER,
  archiveBridge,
  HostCommandError,
  type ServiceSave,
  createArchiveBridge,
  encodeArchivePath,
  isInsideHost,
  OUTSIDE_HOST,
  type ArchiveBridge,
  type VarnelHost,
} from './archive-bridge';

type Operation = [string, (bridge: ArchiveBridge) => Promise<unknown>];

const OPERATIONS: Operation[] = [
  ['getFolder', (b) => b.getFolder()],
  ['chooseFolder', (b) => b.chooseFolder()],
  ['clearFolder', (b) => b.clearFolder()],
  ['freeSpace', (b) => b.freeSpace()],
  ['deviceName', (b) => b.deviceName()],
  ['writeFile', (b) => b.writeFile('a/b.jpg', new Uint8Array([1]))],
  [
    'saveFromService',
    (b) =>
      b.saveFromService({
        downloadPath: '/f',
        relativePath: 'a.jpg',
        expectedSize: 1,
        kind: 'Screenshot',
        accessToken: 't',
      }),
  ],
  ['autostartEnabled', (b) => b.autostartEnabled()],
  ['verifySavedFiles', (b) => b.verifySavedFiles()],
  ['verifyProgress', (b) => b.verifyProgress()],
  ['cancelVerify', (b) => b.cancelVerify()],
  ['setAutostart', (b) => b.setAutostart(true)],
];

function fakeHost(overrides: Partial<VarnelHost> = {}) {
  const host = {
    invoke: vi.fn<VarnelHost['invoke']>(async () => null),
    invokeRaw: vi.fn<VarnelHost['invokeRaw']>(async () => ({ size: 1, sha256: 'ab', path: '/x' })),
    ...overrides,
  };
  return host;
}

afterEach(() => {
  delete window.varnelHost;
});

describe('outside the desktop host', () => {
  it.each(OPERATIONS)('%s fails with the desktop-app text', async (_name, run) => {
    expect(isInsideHost()).toBe(false);
    await expect(run(archiveBridge)).rejects.toThrow(OUTSIDE_HOST);
  });
});

describe('inside the desktop host', () => {
  it('the page bridge finds window.varnelHost when it appears', async () => {
    expect(archiveBridge.isAvailable()).toBe(false);
    const host = fakeHost({ invoke: vi.fn(async () => 'DESK-7') });
    window.varnelHost = host;
    expect(isInsideHost()).toBe(true);
    expect(await archiveBridge.deviceName()).toBe('DESK-7');
    expect(host.invoke).toHaveBeenCalledWith('device_name');
  });

  it.each([
    ['getFolder', 'archive_get_folder', undefined, 'D:\\Archive', (b: ArchiveBridge) => b.getFolder()],
    ['getFolder without a folder', 'archive_get_folder', undefined, null, (b: ArchiveBridge) => b.getFolder()],
    ['chooseFolder after a cancel', 'archive_choose_folder', undefined, null, (b: ArchiveBridge) => b.chooseFolder()],
    ['freeSpace', 'archive_free_space', undefined, 5_000_000_000, (b: ArchiveBridge) => b.freeSpace()],
    ['autostartEnabled', 'autostart_get', undefined, true, (b: ArchiveBridge) => b.autostartEnabled()],
    ['setAutostart', 'autostart_set', { enabled: false }, false, (b: ArchiveBridge) => b.setAutostart(false)],
  ] as [string, string, object | undefined, unknown, (b: ArchiveBridge) => Promise<unknown>][])(
    '%s runs %s and answers its result',
    async (_name, command, args, result, run) => {
      const host = fakeHost({ invoke: vi.fn(async () => result) });
      const bridge = createArchiveBridge(() => host);
      expect(await run(bridge)).toEqual(result);
      expect(host.invoke).toHaveBeenCalledWith(...(args === undefined ? [command] : [command, args]));
    },
  );

  it('clearFolder completes', async () => {
    const host = fakeHost();
    await expect(createArchiveBridge(() => host).clearFolder()).resolves.toBeUndefined();
    expect(host.invoke).toHaveBeenCalledWith('archive_clear_folder');
  });

  it.each([
    ['the host text', new Error('archive state poisoned'), 'archive state poisoned'],
    ['an empty text: the command is named', new Error(''), 'the desktop app could not run archive_free_space'],
    ['a rejection that is not an Error', undefined, 'the desktop app could not run archive_free_space'],
    ['a plain text rejection', 'no archive folder chosen', 'no archive folder chosen'],
  ])('a failed command reports %s', async (_name, rejection, message) => {
    const host = fakeHost({ invoke: vi.fn(() => Promise.reject(rejection)) });
    await expect(createArchiveBridge(() => host).freeSpace()).rejects.toThrow(message);
  });

  it.each([
    ['deviceName given a number', (b: ArchiveBridge) => b.deviceName(), 42, 'device_name'],
    ['freeSpace given a text', (b: ArchiveBridge) => b.freeSpace(), '12', 'archive_free_space'],
    ['autostartEnabled given nothing', (b: ArchiveBridge) => b.autostartEnabled(), null, 'autostart_get'],
  ] as [string, (b: ArchiveBridge) => Promise<unknown>, unknown, string][])(
    'an answer of the wrong kind is a failure: %s',
    async (_name, run, answer, command) => {
      const host = fakeHost({ invoke: vi.fn(async () => answer) });
      await expect(run(createArchiveBridge(() => host))).rejects.toThrow(`the desktop app could not run ${command}`);
    },
  );
});

describe('writing a file', () => {
  it('sends the bytes raw with the percent-encoded path header and answers the write result', async () => {
    const host = fakeHost();
    const bytes = new Uint8Array([1, 2, 3]);
    const result = await createArchiveBridge(() => host).writeFile(
      'Ada Lovelace/ADA-PC/2026-12-15/Screenshots/08-30-00 k.jpg',
      bytes,
    );
    expect(result).toEqual({ size: 1, sha256: 'ab', path: '/x' });
    expect(host.invokeRaw).toHaveBeenCalledWith('archive_write_file', bytes, {
      [ARCHIVE_PATH_HEADER]: 'Ada%20Lovelace%2FADA-PC%2F2026-12-15%2FScreenshots%2F08-30-00%20k.jpg',
    });
  });

  it.each([
    ['unreserved marks stay', "a-b_c.d!e~f*g'h(i)j", "a-b_c.d!e~f*g'h(i)j"],
    ['slash, space, percent and plus', 'a/b c%d+e', 'a%2Fb%20c%25d%2Be'],
    ['reserved characters', ':?#[]@$&,;=', '%3A%3F%23%5B%5D%40%24%26%2C%3B%3D'],
    ['two-byte UTF-8', 'Zoë', 'Zo%C3%AB'],
    ['three-byte UTF-8', '日', '%E6%97%A5'],
    ['four-byte UTF-8', '😀', '%F0%9F%98%80'],
    ['a backslash and quotes', '\\"', '%5C%22'],
  ])('encodes %s like a URI component', (_name, path, encoded) => {
    expect(encodeArchivePath(path)).toBe(encoded);
    expect(encodeArchivePath(path)).toBe(encodeURIComponent(path));
  });

  it.each([
    [
      'the host text',
      new Error('no archive folder chosen'),
      'Could not save a file to this computer: no archive folder chosen',
    ],
    [
      'an empty text',
      new Error(''),
      'Could not save a file to this computer: the desktop app could not run archive_write_file',
    ],
  ])('a failure gets the prefix before %s', async (_name, rejection, message) => {
    const host = fakeHost({ invokeRaw: vi.fn(() => Promise.reject(rejection)) });
    const error = await createArchiveBridge(() => host)
      .writeFile('a.jpg', new Uint8Array())
      .catch((e: unknown) => e);
    expect((error as Error).message).toBe(message);
  });

  it('a path that is not valid text is refused before anything is sent', async () => {
    const host = fakeHost();
    await expect(createArchiveBridge(() => host).writeFile('bad\uD800.jpg', new Uint8Array())).rejects.toThrow(
      'Could not save a file to this computer: the file path is not valid text',
    );
    expect(host.invokeRaw).not.toHaveBeenCalled();
  });

  it('an answer without a size is a failure, not a success', async () => {
    const host = fakeHost({ invokeRaw: vi.fn(async () => ({ sha256: 'ab' })) });
    await expect(createArchiveBridge(() => host).writeFile('a.jpg', new Uint8Array())).rejects.toThrow(
      'Could not save a file to this computer: the desktop app could not run archive_write_file',
    );
  });

  it('outside the host the write fails with the desktop-app text, without the prefix', async () => {
    await expect(createArchiveBridge(() => undefined).writeFile('a.jpg', new Uint8Array())).rejects.toThrow(
      new RegExp(`^${OUTSIDE_HOST}$`),
    );
  });
});

describe('saving straight from the service', () => {
  const ITEM: ServiceSave = {
    downloadPath: '/api/recordings/r 1/content?x=1',
    relativePath: 'Ann Lee (PC-7)/2025-03-03/Recordings/09-05-07_rec1.mp4',
    expectedSize: 52428800,
    kind: 'Recording',
    accessToken: 'token-1',
  };

  it('sends no bytes, only the headers naming the item, and answers the write result', async () => {
    const host = fakeHost();
    const result = await createArchiveBridge(() => host).saveFromService(ITEM);
    expect(result).toEqual({ size: 1, sha256: 'ab', path: '/x' });
    expect(host.invokeRaw).toHaveBeenCalledWith('archive_save_from_service', new Uint8Array(), {
      [ARCHIVE_PATH_HEADER]: 'Ann%20Lee%20(PC-7)%2F2025-03-03%2FRecordings%2F09-05-07_rec1.mp4',
      'x-download-path': '%2Fapi%2Frecordings%2Fr%201%2Fcontent%3Fx%3D1',
      'x-expected-size': '52428800',
      'x-media-kind': 'Recording',
      'x-access-token': 'token-1',
    });
  });

  it('leaves out the size and the token when the page has none', async () => {
    const host = fakeHost();
    await createArchiveBridge(() => host).saveFromService({ ...ITEM, expectedSize: null, accessToken: null });
    const headers = vi.mocked(host.invokeRaw).mock.calls[0]?.[2] ?? {};
    expect(Object.keys(headers).sort()).toEqual([ARCHIVE_PATH_HEADER, 'x-download-path', 'x-media-kind']);
  });

  it.each([
    ['a refused token', 401, 'Token expired.', 'Token expired.', 401],
    [
      'a failed download',
      502,
      'A recording downloaded incompletely (3 of 4 bytes); it will be retried.',
      'A recording downloaded incompletely (3 of 4 bytes); it will be retried.',
      502,
    ],
    [
      'a failed write',
      400,
      'not enough free space in the archive folder (12 MB left)',
      'Could not save a file to this computer: not enough free space in the archive folder (12 MB left)',
      400,
    ],
    [
      'a transport failure',
      undefined,
      '',
      'Could not save a file to this computer: the desktop app could not run archive_save_from_service',
      null,
    ],
  ])('%s keeps its status and reads as the host said', async (_name, status, text, message, kept) => {
    const rejection = Object.assign(new Error(text), status === undefined ? {} : { status });
    const host = fakeHost({ invokeRaw: vi.fn(() => Promise.reject(rejection)) });
    const error = await createArchiveBridge(() => host)
      .saveFromService(ITEM)
      .catch((e: unknown) => e);
    expect(error).toBeInstanceOf(HostCommandError);
    expect((error as HostCommandError).message).toBe(message);
    expect((error as HostCommandError).status).toBe(kept);
  });

  it('an answer without a size is a failure, not a success', async () => {
    const host = fakeHost({ invokeRaw: vi.fn(async () => ({ sha256: 'ab' })) });
    await expect(createArchiveBridge(() => host).saveFromService(ITEM)).rejects.toThrow(
      'Could not save a file to this computer: the desktop app could not run archive_save_from_service',
    );
  });
});

describe('checking the saved files', () => {
  const REPORT = { verified: ['a/x.jpg'], missing: ['a/y.jpg'], altered: [], unlisted: [], cancelled: false };
  const PROGRESS = { running: true, filesDone: 1, filesTotal: 2, bytesDone: 10, bytesTotal: 20 };

  it('asks the host for the check, its progress and its cancel by name', async () => {
    const answers: Record<string, unknown> = {
      archive_verify: REPORT,
      archive_verify_progress: PROGRESS,
      archive_verify_cancel: null,
    };
    const host = fakeHost({ invoke: vi.fn(async (command: string) => answers[command]) });
    const bridge = createArchiveBridge(() => host);
    await expect(bridge.verifySavedFiles()).resolves.toEqual(REPORT);
    await expect(bridge.verifyProgress()).resolves.toEqual(PROGRESS);
    await expect(bridge.cancelVerify()).resolves.toBeUndefined();
    expect(vi.mocked(host.invoke).mock.calls.map(([command]) => command)).toEqual([
      'archive_verify',
      'archive_verify_progress',
      'archive_verify_cancel',
    ]);
  });

  it.each([
    ['a report without its lists', 'verifySavedFiles', { verified: [], cancelled: false }],
    ['a report naming a number', 'verifySavedFiles', { ...REPORT, missing: [3] }],
    ['progress without its totals', 'verifyProgress', { running: true, filesDone: 1 }],
  ] as const)('%s is a failure, not a success', async (_name, operation, answer) => {
    const host = fakeHost({ invoke: vi.fn(async () => answer) });
    const bridge = createArchiveBridge(() => host);
    await expect(bridge[operation]()).rejects.toThrow(/^the desktop app could not run archive_verify/);
  });
});
