import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createApiClient } from '../../core/api-client';
import { DOWNLOAD_FAILURE_STATUS, type ArchiveWriteResult, type ServiceSave } from '../../core/archive-bridge';
import { json, routedFetch, type RecordedCall } from '../../core/testing/fake-fetch';
import { CLEAR_FAILED, DOWNLOAD_FAILED, LIST_FAILED, type MediaArchiveStatus } from './api';
import { localFilePath } from './local-path';
import { createMediaArchiver, NO_FOLDER, SIZE_MISMATCH, type MediaArchiverDeps } from './media-archiver';

const ORIGIN = 'http://service.test';

interface FakeItem {
  kind: 'Recording' | 'Screenshot';
  key: string;
  capturedUtc: string;
  employeeName: string;
  vmName: string;
  fileExtension: string;
  virtualMachineId: string;
  downloadPath: string;
  sizeBytes: number | null;
}

function item(kind: FakeItem['kind'], n: number, change: Partial<FakeItem> = {}): FakeItem {
  const key = `${kind === 'Recording' ? 'rec' : 'shot'}/${n}`;
  return {
    kind,
    key,
    capturedUtc: new Date(2025, 2, 3, 9, 0, n % 60).toISOString(),
    employeeName: 'Ann Lee',
    vmName: 'PC-7',
    fileExtension: kind === 'Recording' ? 'mp4' : 'jpg',
    virtualMachineId: 'vm-1',
    downloadPath: `/api/media-archive/files/${encodeURIComponent(key)}`,
    sizeBytes: 4,
    ...change,
  };
}

const SERVER_STATUS: MediaArchiveStatus = {
  pendingRecordings: 1,
  pendingRecordingBytes: 10,
  pendingScreenshotFiles: 2,
  oldestPendingUtc: null,
  intakePaused: false,
  serverFreeBytes: 100,
  serverTotalBytes: 200,
  lastSavedUtc: null,
  lastSavedDevice: null,
};

/**
 * A small service: pending items per kind served in pages of `pageSize`
 * with numeric cursors, four bytes per file (or what `bytesOf` says), and
 * the receipts it was sent.
 */
function fakeService(pending: FakeItem[], options: { pageSize?: number; bytesOf?: (item: FakeItem) => number } = {}) {
  const pageSize = options.pageSize ?? 100;
  const receipts: Array<{ deviceName: string; items: Array<{ kind: string; key: string; sizeBytes: number }> }> = [];
  const downloads: string[] = [];
  const listings: Array<{ kind: string; cursor: string | null; limit: string | null; at: number }> = [];
  let listFails = false;
  let rejected: string[] = [];
  let status: MediaArchiveStatus | 'fail' = SERVER_STATUS;
  const clears: Array<{ vmId: string; asOfUtc: string }> = [];
  // Files are served only for this token when one is set; a refresh issues `issued`.
  let acceptedToken: string | null = null;
  let issued: string | null = null;
  let refreshes = 0;

  const list = (call: RecordedCall) => {
    const url = new URL(call.url);
    const kind = url.searchParams.get('kind') ?? '';
    const cursor = url.searchParams.get('cursor');
    listings.push({ kind, cursor, limit: url.searchParams.get('limit'), at: Date.now() });
    if (listFails) return json(500, { message: 'listing is down' });
    const ofKind = pending.filter((p) => p.kind === kind);
    const from = cursor === null ? 0 : Number(cursor);
    const items = ofKind.slice(from, from + pageSize);
    const next = from + pageSize < ofKind.length ? String(from + pageSize) : '';
    return json(200, { items, nextCursor: next });
  };
  const routes = routedFetch({
    'GET /api/media-archive/pending': list,
    'POST /api/media-archive/receipts': (call) => {
      const body = call.body as (typeof receipts)[number];
      receipts.push(body);
      if (rejected.length > 0) return json(200, { rejected });
      // Accepted files are no longer pending.
      for (const entry of body.items) {
        const at = pending.findIndex((p) => p.key === entry.key);
        if (at >= 0) pending.splice(at, 1);
      }
      return json(200, { rejected: [] });
    },
    'GET /api/media-archive/status': () => (status === 'fail' ? json(500, {}) : json(200, status)),
    'POST /api/auth/refresh': () => {
      refreshes += 1;
      if (issued === null) return json(401, { message: 'Session expired.' });
      acceptedToken = issued;
      return json(200, { accessToken: issued });
    },
  });
  const fetch = vi.fn(async (url: string, init?: RequestInit) => {
    const path = new URL(url).pathname;
    if (path.startsWith('/api/media-archive/files/')) {
      const key = decodeURIComponent(path.slice('/api/media-archive/files/'.length));
      downloads.push(key);
      if (acceptedToken !== null && new Headers(init?.headers).get('Authorization') !== `Bearer ${acceptedToken}`) {
        return new Response('Token expired.', { status: 401 });
      }
      const found = pending.find((p) => p.key === key);
      if (!found) return json(404, { message: 'no such file' });
      const size = options.bytesOf ? options.bytesOf(found) : 4;
      return new Response(new Uint8Array(size).fill(7), { status: 200 });
    }
    const clear = /^\/api\/vms\/([^/]+)\/media\/clear$/.exec(path);
    if (clear) {
      const body = JSON.parse(String(init?.body)) as { asOfUtc: string };
      clears.push({ vmId: decodeURIComponent(clear[1] as string), asOfUtc: body.asOfUtc });
      return json(200, {
        recordingsCleared: 4,
        screenshotsCleared: 6,
        recordingBytes: 1024,
        screenshotBytes: 1024,
        recordingsNotSaved: 1,
        screenshotFilesNotSaved: 1,
      });
    }
    return routes.fetch(url, init);
  });
  return {
    pending,
    fetch,
    receipts,
    downloads,
    listings,
    clears,
    calls: routes.calls,
    failListing(on: boolean) {
      listFails = on;
    },
    reject(texts: string[]) {
      rejected = texts;
    },
    setStatus(next: MediaArchiveStatus | 'fail') {
      status = next;
    },
    /** From now on files need `token`; a refresh issues `refreshTo` (none: the refresh is refused). */
    expireToken(token: string, refreshTo: string | null) {
      acceptedToken = token;
      issued = refreshTo;
    },
    refreshes: () => refreshes,
  };
}

/**
 * A host that fetches each file from the fake service with the token it was
 * handed, as the desktop host does, and saves it into a map; `failOn` makes
 * the n-th save (1-based) fail on the disk, `reportSize` lies about sizes.
 */
function fakeHost(
  download: (path: string, token: string | null) => Promise<Response>,
  options: { folder?: string | null; device?: string | Error } = {},
) {
  const files = new Map<string, number>();
  const writes: Array<{ path: string; bytes: Uint8Array; request: ServiceSave }> = [];
  let failOn: number | null = null;
  let reportSize: ((size: number) => number) | null = null;
  let held: Promise<void> | null = null;
  const refusal = (message: string, status: number) => Object.assign(new Error(message), { status });
  const bridge: MediaArchiverDeps['bridge'] = {
    getFolder: vi.fn(async () => (options.folder === undefined ? '/archive' : options.folder)),
    deviceName: vi.fn(async () => {
      if (options.device instanceof Error) throw options.device;
      return options.device ?? 'ADMIN-PC';
    }),
    chooseFolder: vi.fn(async () => '/chosen'),
    saveFromService: vi.fn(async (request: ServiceSave): Promise<ArchiveWriteResult> => {
      if (held) {
        const gate = held;
        held = null;
        await gate;
      }
      const response = await download(request.downloadPath, request.accessToken);
      if (response.status === 401) throw refusal(await response.text(), 401);
      if (!response.ok) {
        const { message } = (await response.json()) as { message: string };
        throw refusal(message, DOWNLOAD_FAILURE_STATUS);
      }
      const bytes = new Uint8Array(await response.arrayBuffer());
      if (request.expectedSize !== null && bytes.byteLength !== request.expectedSize) {
        const kind = request.kind.toLowerCase();
        const text = `A ${kind} downloaded incompletely (${bytes.byteLength} of ${request.expectedSize} bytes); it will be retried.`;
        throw refusal(text, DOWNLOAD_FAILURE_STATUS);
      }
      writes.push({ path: request.relativePath, bytes, request });
      if (failOn !== null && writes.length === failOn) {
        throw new Error(
          'Could not save a file to this computer: not enough free space in the archive folder (12 MB left)',
        );
      }
      files.set(request.relativePath, bytes.byteLength);
      const size = bytes.byteLength;
      return {
        size: reportSize ? reportSize(size) : size,
        sha256: '0'.repeat(64),
        path: `/archive/${request.relativePath}`,
      };
    }),
  };
  return {
    bridge,
    files,
    writes,
    failOnWrite(n: number | null) {
      failOn = n;
    },
    misreport(fn: ((size: number) => number) | null) {
      reportSize = fn;
    },
    /** The next save waits until the returned function is called. */
    holdNextWrite(): () => void {
      let release!: () => void;
      held = new Promise<void>((resolve) => {
        release = resolve;
      });
      return release;
    },
  };
}

function setUp(
  pending: FakeItem[],
  hostOptions: Parameters<typeof fakeHost>[1] = {},
  serviceOptions: Parameters<typeof fakeService>[1] = {},
  now?: () => number,
) {
  const service = fakeService(pending, serviceOptions);
  const host = fakeHost(
    (path, token) =>
      service.fetch(ORIGIN + path, { headers: token === null ? {} : { Authorization: `Bearer ${token}` } }),
    hostOptions,
  );
  const client = createApiClient({ origin: ORIGIN, fetch: service.fetch });
  client.setAccessToken('admin-token');
  const archiver = createMediaArchiver({ client, bridge: host.bridge, ...(now ? { now } : {}) });
  return { service, host, client, archiver };
}

const many = (kind: FakeItem['kind'], count: number, from = 0): FakeItem[] =>
  Array.from({ length: count }, (_, i) => item(kind, from + i));

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date('2026-12-15T08:00:00Z'));
});

afterEach(() => {
  vi.useRealTimers();
});

describe('a pass', () => {
  it('saves recordings before screenshots, following cursors, and posts receipts with the device name', async () => {
    const { service, host, archiver } = setUp(
      [...many('Screenshot', 3), ...many('Recording', 5, 10)],
      {},
      { pageSize: 2 },
    );
    archiver.getStatus();
    await archiver.start();
    await vi.advanceTimersByTimeAsync(0);

    expect(service.listings.map((l) => `${l.kind}:${l.cursor ?? '-'}:${l.limit}`)).toEqual([
      'Recording:-:100',
      'Recording:2:100',
      'Recording:4:100',
      'Screenshot:-:100',
      'Screenshot:2:100',
    ]);
    expect(host.writes.map((w) => w.path)).toEqual([
      ...many('Recording', 5, 10).map((i) => localFilePath(i)),
      ...many('Screenshot', 3).map((i) => localFilePath(i)),
    ]);
    expect(service.receipts).toEqual([
      {
        deviceName: 'ADMIN-PC',
        items: many('Recording', 5, 10).map((i) => ({ kind: 'Recording', key: i.key, sizeBytes: 4 })),
      },
      {
        deviceName: 'ADMIN-PC',
        items: many('Screenshot', 3).map((i) => ({ kind: 'Screenshot', key: i.key, sizeBytes: 4 })),
      },
    ]);
    const status = archiver.getStatus();
    expect(status).toMatchObject({
      folder: '/archive',
      running: false,
      savedThisSession: 8,
      savedBytesThisSession: 32,
      lastError: null,
    });
    expect(status.lastPassUtc).toBe('2026-12-15T08:00:00.000Z');
    expect(status.server).toEqual(SERVER_STATUS);
  });

  it('hands the host the download path, the archive path, the expected size, the kind and the current token', async () => {
    const { service, host, archiver } = setUp([item('Recording', 1)]);
    // Without start the folder is unknown: the pass saves nothing and lists nothing.
    await expect(archiver.runPass()).resolves.toBe(0);
    expect(host.writes).toHaveLength(0);
    expect(service.listings).toHaveLength(0);
    expect(archiver.getStatus().lastError).toBeNull();

    await archiver.start();
    await vi.advanceTimersByTimeAsync(0);
    const download = service.fetch.mock.calls.find(([url]) => String(url).includes('/files/'));
    expect(new Headers(download?.[1]?.headers).get('Authorization')).toBe('Bearer admin-token');
    expect(host.writes[0]?.request).toEqual({
      downloadPath: item('Recording', 1).downloadPath,
      relativePath: localFilePath(item('Recording', 1)),
      expectedSize: 4,
      kind: 'Recording',
      accessToken: 'admin-token',
    });
    expect(host.writes[0]?.bytes).toEqual(new Uint8Array(4).fill(7));
  });

  it('a token the service refuses is refreshed once and the file asked for again with the new one', async () => {
    const { service, host, client, archiver } = setUp([item('Recording', 1), item('Recording', 2)]);
    service.expireToken('fresh-token', 'fresh-token');
    await archiver.start();
    await vi.advanceTimersByTimeAsync(0);
    expect(service.refreshes()).toBe(1);
    expect(client.getAccessToken()).toBe('fresh-token');
    expect(host.writes.map((w) => w.request.accessToken)).toEqual(['fresh-token', 'fresh-token']);
    expect(archiver.getStatus()).toMatchObject({ savedThisSession: 2, lastError: null });
  });

  it('a refused token whose refresh fails ends the pass with the download text and saves nothing', async () => {
    const { service, host, archiver } = setUp([item('Recording', 1)]);
    service.expireToken('fresh-token', null);
    await archiver.start();
    await vi.advanceTimersByTimeAsync(0);
    expect(service.refreshes()).toBe(1);
    expect(host.writes).toHaveLength(0);
    expect(service.receipts).toHaveLength(0);
    expect(archiver.getStatus().lastError).toBe(DOWNLOAD_FAILED);
  });

  it.each([
    [24, 1, [24]],
    [25, 1, [25]],
    [26, 2, [25, 1]],
    [50, 2, [25, 25]],
  ])('%i files send %i receipt batches of sizes %j', async (files, batches, sizes) => {
    const { service, archiver } = setUp(many('Recording', files));
    await archiver.start();
    await vi.advanceTimersByTimeAsync(0);
    expect(service.receipts).toHaveLength(batches);
    expect(service.receipts.map((r) => r.items.length)).toEqual(sizes);
  });

  it('after 24 writes a failure on the 25th sends no receipt, and the next pass saves the 24 again to the same paths', async () => {
    const { service, host, archiver } = setUp(many('Recording', 30));
    host.failOnWrite(25);
    await archiver.start();
    await vi.advanceTimersByTimeAsync(0);

    expect(host.writes).toHaveLength(25);
    expect(service.receipts).toHaveLength(0);
    expect(archiver.getStatus().lastError).toBe(
      'Could not save a file to this computer: not enough free space in the archive folder (12 MB left)',
    );
    // The failed pass tried no screenshots.
    expect(service.listings.map((l) => l.kind)).toEqual(['Recording']);

    const firstPaths = host.writes.slice(0, 24).map((w) => w.path);
    host.failOnWrite(null);
    await vi.advanceTimersByTimeAsync(120_000);
    expect(host.writes.slice(25, 49).map((w) => w.path)).toEqual(firstPaths);
    expect(service.receipts.map((r) => r.items.length)).toEqual([25, 5]);
    expect(archiver.getStatus().lastError).toBeNull();
  });

  it.each<[string, Partial<FakeItem>, number, string]>([
    [
      'a short recording download',
      { sizeBytes: 10 },
      4,
      'A recording downloaded incompletely (4 of 10 bytes); it will be retried.',
    ],
    ['a long download', { sizeBytes: 3 }, 4, 'A recording downloaded incompletely (4 of 3 bytes); it will be retried.'],
  ])('%s fails the pass before anything is written', async (_name, change, _bytes, message) => {
    const { host, service, archiver } = setUp([item('Recording', 1, change)]);
    await archiver.start();
    await vi.advanceTimersByTimeAsync(0);
    expect(archiver.getStatus().lastError).toBe(message);
    expect(host.writes).toHaveLength(0);
    expect(service.receipts).toHaveLength(0);
  });

  it('names a screenshot in lower case in the incomplete-download text', async () => {
    const { archiver } = setUp([item('Screenshot', 1, { sizeBytes: 9 })]);
    await archiver.start();
    await vi.advanceTimersByTimeAsync(0);
    expect(archiver.getStatus().lastError).toBe(
      'A screenshot downloaded incompletely (4 of 9 bytes); it will be retried.',
    );
  });

  it('a download without a stated size is written as it came', async () => {
    const { host, archiver } = setUp([item('Recording', 1, { sizeBytes: null })]);
    await archiver.start();
    await vi.advanceTimersByTimeAsync(0);
    expect(host.writes).toHaveLength(1);
    expect(archiver.getStatus().lastError).toBeNull();
  });

  it('a size reported by the host that differs from the download fails without a receipt', async () => {
    const { host, service, archiver } = setUp([item('Recording', 1)]);
    host.misreport((size) => size - 1);
    await archiver.start();
    await vi.advanceTimersByTimeAsync(0);
    expect(archiver.getStatus().lastError).toBe(SIZE_MISMATCH);
    expect(archiver.getStatus().savedThisSession).toBe(0);
    expect(service.receipts).toHaveLength(0);
  });

  it('a receipt answer with two rejected entries fails with their count and the first text', async () => {
    const { service, archiver } = setUp([item('Recording', 1), item('Recording', 2)]);
    service.reject(['unknown key rec/1', 'unknown key rec/2']);
    await archiver.start();
    await vi.advanceTimersByTimeAsync(0);
    expect(archiver.getStatus().lastError).toBe('The server refused 2 saved file(s): unknown key rec/1');
  });

  it.each([
    ['another origin', 'https://elsewhere.test/file'],
    ['a protocol-relative address', '//elsewhere.test/file'],
    ['a user-info prefix', '@elsewhere.test/file'],
    ['a backslash path', '/\\elsewhere.test/file'],
  ])('a download path that is %s is refused without a request', async (_name, downloadPath) => {
    const { service, host, archiver } = setUp([item('Recording', 1, { downloadPath })]);
    await archiver.start();
    await vi.advanceTimersByTimeAsync(0);
    expect(archiver.getStatus().lastError).toBe(DOWNLOAD_FAILED);
    expect(service.fetch.mock.calls.map(([url]) => new URL(String(url)).origin)).toEqual(
      service.fetch.mock.calls.map(() => ORIGIN),
    );
    expect(host.writes).toHaveLength(0);
  });

  it('a failed download shows the service message', async () => {
    const { service, archiver } = setUp([item('Recording', 1)]);
    service.pending[0] = { ...item('Recording', 1), downloadPath: '/api/media-archive/files/gone' };
    await archiver.start();
    await vi.advanceTimersByTimeAsync(0);
    expect(archiver.getStatus().lastError).toBe('no such file');
  });

  it('raises the failure to a caller and still records lastError', async () => {
    const { service, archiver } = setUp([item('Recording', 1)]);
    await archiver.start();
    await vi.advanceTimersByTimeAsync(0);
    service.failListing(true);
    await expect(archiver.runPass()).rejects.toThrow('listing is down');
    expect(archiver.getStatus().lastError).toBe('listing is down');
  });

  it('a listing answer without items fails with the listing text', async () => {
    const { service, archiver } = setUp([]);
    service.fetch.mockImplementationOnce(async () => json(200, { nothing: true }));
    await archiver.start();
    await vi.advanceTimersByTimeAsync(0);
    expect(archiver.getStatus().lastError).toBe(LIST_FAILED);
  });

  it('passes never overlap: a second pass waits for the one in flight', async () => {
    const { host, archiver } = setUp([item('Recording', 1)]);
    await archiver.start();
    const release = host.holdNextWrite();
    await vi.advanceTimersByTimeAsync(0);
    expect(archiver.getStatus().running).toBe(true);
    const second = archiver.runPass();
    await vi.advanceTimersByTimeAsync(0);
    expect(host.bridge.saveFromService).toHaveBeenCalledTimes(1);
    release();
    // The first pass receipted the file, so the second finds nothing.
    await expect(second).resolves.toBe(0);
    expect(host.writes).toHaveLength(1);
  });
});

describe('the backoff between passes', () => {
  it('spaces failed passes 120, 240, 480, 600 and 600 s apart, then 60 s after a success', async () => {
    const { service, archiver } = setUp([]);
    service.failListing(true);
    await archiver.start();
    await vi.advanceTimersByTimeAsync(0);
    const t0 = Date.now();
    await vi.advanceTimersByTimeAsync(120_000 + 240_000 + 480_000 + 600_000 + 600_000 - 1);
    service.failListing(false);
    await vi.advanceTimersByTimeAsync(1);
    await vi.advanceTimersByTimeAsync(60_000);
    await vi.advanceTimersByTimeAsync(60_000);

    const recordingListings = service.listings.filter((l) => l.kind === 'Recording').map((l) => l.at - t0);
    const gaps = recordingListings.slice(1).map((at, i) => at - (recordingListings[i] as number));
    expect(gaps).toEqual([120_000, 240_000, 480_000, 600_000, 600_000, 60_000, 60_000]);
  });

  it('a pass without a folder leaves the delay as it was', async () => {
    const { service, archiver } = setUp([], { folder: null });
    await archiver.start();
    await vi.advanceTimersByTimeAsync(0);
    await vi.advanceTimersByTimeAsync(60_000 * 3);
    expect(service.listings).toHaveLength(0);
    expect(service.calls.filter((c) => c.path === '/api/media-archive/status')).toHaveLength(4);
  });
});

describe('without a folder', () => {
  it('only refreshes the server status, every 60 s, and changes nothing else', async () => {
    const { service, host, archiver } = setUp([item('Recording', 1)], { folder: null });
    const changes: Array<Record<string, unknown>> = [];
    archiver.subscribe(() => changes.push({ ...archiver.getStatus() }));
    await archiver.start();
    await vi.advanceTimersByTimeAsync(0);
    await vi.advanceTimersByTimeAsync(60_000);
    expect(host.writes).toHaveLength(0);
    expect(service.listings).toHaveLength(0);
    expect(service.calls.filter((c) => c.path === '/api/media-archive/status')).toHaveLength(2);
    const status = archiver.getStatus();
    expect(status).toMatchObject({ folder: null, running: false, lastPassUtc: null, lastError: null });
    expect(changes.every((c) => c.running === false && c.lastPassUtc === null)).toBe(true);
  });

  it('choosing a folder clears the last error and starts a pass at once', async () => {
    const { host, archiver } = setUp([item('Recording', 1)], { folder: null, device: new Error('no name') });
    await archiver.start();
    expect(archiver.getStatus().lastError).toBe('no name');
    await vi.advanceTimersByTimeAsync(0);
    await expect(archiver.chooseFolder()).resolves.toBe('/chosen');
    expect(archiver.getStatus()).toMatchObject({ folder: '/chosen', lastError: null });
    await vi.advanceTimersByTimeAsync(0);
    expect(host.writes).toHaveLength(1);
  });

  it('a cancelled folder choice changes nothing', async () => {
    const { host, archiver } = setUp([], { folder: null });
    (host.bridge.chooseFolder as ReturnType<typeof vi.fn>).mockResolvedValueOnce(null);
    await expect(archiver.chooseFolder()).resolves.toBeNull();
    expect(archiver.getStatus().folder).toBeNull();
  });

  it('a folder-picker failure reaches the caller', async () => {
    const { host, archiver } = setUp([], { folder: null });
    (host.bridge.chooseFolder as ReturnType<typeof vi.fn>).mockRejectedValueOnce(
      new Error('cannot write to that folder: Permission denied'),
    );
    await expect(archiver.chooseFolder()).rejects.toThrow('cannot write to that folder: Permission denied');
  });
});

describe('start and stop', () => {
  it('a device name the host cannot give becomes "this computer" in receipts', async () => {
    const { service, archiver } = setUp([item('Recording', 1)], {
      device: new Error('the desktop app could not run device_name'),
    });
    await archiver.start();
    expect(archiver.getStatus().lastError).toBe('the desktop app could not run device_name');
    await vi.advanceTimersByTimeAsync(0);
    expect(service.receipts[0]?.deviceName).toBe('this computer');
  });

  it('starting twice reads the host once; stop cancels the timer; starting again reads again and runs at once', async () => {
    const { service, host, archiver } = setUp([]);
    await archiver.start();
    await archiver.start();
    expect(host.bridge.getFolder).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(0);
    expect(service.listings).toHaveLength(2);

    archiver.stop();
    await vi.advanceTimersByTimeAsync(600_000);
    expect(service.listings).toHaveLength(2);

    await archiver.start();
    expect(host.bridge.getFolder).toHaveBeenCalledTimes(2);
    await vi.advanceTimersByTimeAsync(0);
    expect(service.listings).toHaveLength(4);
    await vi.advanceTimersByTimeAsync(60_000);
    expect(service.listings).toHaveLength(6);
  });

  it('a pass in flight when stopping runs to its end and then schedules nothing', async () => {
    const { service, host, archiver } = setUp([item('Recording', 1)]);
    await archiver.start();
    const release = host.holdNextWrite();
    await vi.advanceTimersByTimeAsync(0);
    archiver.stop();
    release();
    await vi.advanceTimersByTimeAsync(0);
    expect(service.receipts).toHaveLength(1);
    const listed = service.listings.length;
    await vi.advanceTimersByTimeAsync(600_000);
    expect(service.listings).toHaveLength(listed);
  });

  it('listeners hear every change until they unsubscribe', async () => {
    const { archiver } = setUp([item('Recording', 1)]);
    const heard = vi.fn();
    const unsubscribe = archiver.subscribe(heard);
    await archiver.start();
    await vi.advanceTimersByTimeAsync(0);
    const count = heard.mock.calls.length;
    expect(count).toBeGreaterThanOrEqual(5); // folder, running, saved, end of pass, server
    unsubscribe();
    await archiver.refreshServerStatus();
    expect(heard).toHaveBeenCalledTimes(count);
  });
});

describe('the server status', () => {
  it('a failed refresh keeps the last known status', async () => {
    const { service, archiver } = setUp([]);
    await archiver.refreshServerStatus();
    expect(archiver.getStatus().server).toEqual(SERVER_STATUS);
    service.setStatus('fail');
    await archiver.refreshServerStatus();
    expect(archiver.getStatus().server).toEqual(SERVER_STATUS);
  });

  it.each([
    [false, 3],
    [true, 1],
  ])('watching inside the host %s refreshes %i times in two minutes', async (insideHost, expected) => {
    const { service, archiver } = setUp([]);
    const stopWatching = archiver.watchServerStatus(insideHost);
    await vi.advanceTimersByTimeAsync(120_000);
    stopWatching();
    await vi.advanceTimersByTimeAsync(120_000);
    expect(service.calls.filter((c) => c.path === '/api/media-archive/status')).toHaveLength(expected);
  });
});

describe('Save & Clear', () => {
  it('without a folder fails before anything happens', async () => {
    const { service, archiver } = setUp([item('Recording', 1)], { folder: null });
    await archiver.start();
    await expect(archiver.saveAndClear('vm-1')).rejects.toThrow(NO_FOLDER);
    expect(service.clears).toHaveLength(0);
  });

  it('saves only that workstation, clears as of a cut-off taken before the first download, and reschedules nothing', async () => {
    const pending = [
      item('Recording', 1, { virtualMachineId: 'vm-2' }),
      item('Recording', 2, { virtualMachineId: 'vm-1' }),
      item('Screenshot', 3, { virtualMachineId: 'vm-1' }),
      item('Screenshot', 4, { virtualMachineId: 'vm-3' }),
    ];
    // The archiver's clock moves ten seconds with every download.
    let clock = Date.parse('2026-12-15T08:00:00Z');
    const { service, host, archiver } = setUp(pending, { folder: '/archive' }, {}, () => clock);
    await archiver.start();
    await vi.advanceTimersByTimeAsync(0);
    // The start pass saved everything; new files wait now.
    service.pending.push(
      item('Recording', 5, { virtualMachineId: 'vm-2' }),
      item('Recording', 6, { virtualMachineId: 'vm/1' }),
      item('Screenshot', 7, { virtualMachineId: 'vm/1' }),
    );
    const writesBefore = host.writes.length;
    const cutOff = clock;
    const plainFetch = service.fetch.getMockImplementation() as NonNullable<
      ReturnType<typeof service.fetch.getMockImplementation>
    >;
    service.fetch.mockImplementation(async (url: string, init?: RequestInit) => {
      if (url.includes('/files/')) clock += 10_000;
      return plainFetch(url, init);
    });
    const listingsBefore = service.listings.length;

    const result = await archiver.saveAndClear('vm/1');

    expect(host.writes.slice(writesBefore).map((w) => w.path)).toEqual([
      localFilePath(item('Recording', 6)),
      localFilePath(item('Screenshot', 7)),
    ]);
    expect(service.clears).toEqual([{ vmId: 'vm/1', asOfUtc: new Date(cutOff).toISOString() }]);
    expect(clock).toBe(cutOff + 20_000);
    expect(service.fetch.mock.calls.some(([url]) => String(url).endsWith('/api/vms/vm%2F1/media/clear'))).toBe(true);
    expect(result).toEqual({
      recordingsCleared: 4,
      screenshotsCleared: 6,
      recordingBytes: 1024,
      screenshotBytes: 1024,
      recordingsNotSaved: 1,
      screenshotFilesNotSaved: 1,
      saved: 2,
    });
    expect(service.pending.map((p) => p.key)).toEqual(['rec/5']);
    // The restricted pass left the 60 s timer of the start pass alone.
    expect(service.listings.length - listingsBefore).toBe(2);
    await vi.advanceTimersByTimeAsync(59_999);
    expect(service.listings.length - listingsBefore).toBe(2);
    await vi.advanceTimersByTimeAsync(1);
    expect(service.listings.length - listingsBefore).toBe(4);
  });

  it('a failed pass ends Save & Clear with its failure and clears nothing', async () => {
    const { service, archiver } = setUp([item('Recording', 1, { sizeBytes: 99 })]);
    await archiver.start();
    await expect(archiver.saveAndClear('vm-1')).rejects.toThrow(
      'A recording downloaded incompletely (4 of 99 bytes); it will be retried.',
    );
    expect(service.clears).toHaveLength(0);
  });

  it('a refused clear shows the clear text', async () => {
    const { service, archiver } = setUp([]);
    await archiver.start();
    const original = service.fetch.getMockImplementation() as NonNullable<
      ReturnType<typeof service.fetch.getMockImplementation>
    >;
    service.fetch.mockImplementation(async (url: string, init?: RequestInit) =>
      url.endsWith('/media/clear') ? new Response('', { status: 500 }) : original(url, init),
    );
    await expect(archiver.saveAndClear('vm-1')).rejects.toThrow(CLEAR_FAILED);
  });
});
