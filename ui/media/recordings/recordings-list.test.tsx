import '@testing-library/jest-dom/vitest';
import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { formatBytes } from '../../core/format/bytes';
import { formatInstant } from '../../core/local-date-time';
import { json, routedFetch, type RecordedCall, type Route } from '../../core/testing/fake-fetch';
import { settle } from '../../core/testing/settle';
import { RecordingsList } from './recordings-list';
import type { VideoUrls } from './recordings-services';
import { testServices } from './recordings-test-support';

const MB = 1024 * 1024;

interface StoredRecording {
  id: string;
  startedUtc: string;
  durationSeconds: number;
  sizeBytes: number;
  kind: string;
}

/** Recordings one minute apart, newest first, each `sizeBytes` large. */
function stored(count: number, sizeBytes = MB): StoredRecording[] {
  return Array.from({ length: count }, (_, i) => ({
    id: `rec-${i + 1}`,
    startedUtc: new Date(Date.UTC(2026, 11, 15, 10, 0) - i * 60_000).toISOString().replace('.000Z', 'Z'),
    durationSeconds: 300,
    sizeBytes,
    kind: i === 0 ? 'OnDemand' : 'Scheduled',
  }));
}

const when = (recording: StoredRecording) => formatInstant(recording.startedUtc) as string;

const RETENTION = {
  recordings: { enabled: true, hours: 720, isDefault: false, updatedUtc: null },
  screenshots: { enabled: false, hours: 168, isDefault: true, updatedUtc: null },
  recordingStorage: { count: 12, bytes: 3 * 1024 * 1024 * 1024 },
  screenshotStorage: { count: 0, bytes: 0 },
  sweepIntervalMinutes: 60,
};

/** Object URLs that remember which are still alive. */
function trackedUrls() {
  const live = new Set<string>();
  let made = 0;
  const urls: VideoUrls = {
    create: vi.fn(() => {
      const url = `blob:video-${++made}`;
      live.add(url);
      return url;
    }),
    revoke: vi.fn((url: string) => {
      if (!live.delete(url)) throw new Error(`revoked twice or never made: ${url}`);
    }),
  };
  return { urls, live };
}

/**
 * The list over a small service holding `recordings` for vm-1: pages of 100,
 * deletion, and content that answers as `content` says.
 */
function showList(
  options: {
    recordings?: StoredRecording[];
    canDelete?: boolean;
    routes?: Record<string, Route | Route[]>;
    content?: Route;
    employeeName?: string | null;
  } = {},
) {
  const held = [...(options.recordings ?? stored(3))];
  const page: Route = (call: RecordedCall) => {
    const n = Number(new URL(call.url).searchParams.get('page'));
    return json(200, { items: held.slice((n - 1) * 100, n * 100), totalCount: held.length });
  };
  const fake = routedFetch({
    'GET /api/vms/vm-1/recordings/page': page,
    'GET /api/data-retention': () => json(200, RETENTION),
    ...Object.fromEntries(
      held.map((r) => [
        `GET /api/recordings/${r.id}/content`,
        options.content ?? (() => new Response(new Uint8Array(64), { headers: { 'Content-Type': 'video/mp4' } })),
      ]),
    ),
    ...Object.fromEntries(
      held.map((r) => [
        `DELETE /api/recordings/${r.id}`,
        () => {
          held.splice(
            held.findIndex((h) => h.id === r.id),
            1,
          );
          return new Response(null, { status: 204 });
        },
      ]),
    ),
    ...options.routes,
  });
  const { urls, live } = trackedUrls();
  const services = testServices(fake.fetch, urls);
  const view = render(
    <RecordingsList
      vmId="vm-1"
      employeeName={options.employeeName === undefined ? 'Ada Lovelace' : options.employeeName}
      canDelete={options.canDelete ?? true}
      services={services}
    />,
  );
  return { ...fake, held, urls, live, view };
}

const pageCalls = (calls: RecordedCall[]) =>
  calls.filter((c) => c.path === '/api/vms/vm-1/recordings/page').map((c) => new URL(c.url).search);

// Role queries walk the whole tree and are slow over a hundred rows; these stay on labels and selectors.
const rows = () => [...document.querySelectorAll<HTMLElement>('ul[aria-label="Recordings"] > li')];
const heading = () => document.querySelector('h3')?.textContent;
const pageButton = (n: number) => screen.getAllByLabelText(`Page ${n}`)[0] as HTMLElement;
const deleteButtons = () => screen.getAllByLabelText(/^Delete recording from /);

describe('loading the list', () => {
  it('150 recordings: page 1 shows 100 with the total and the page size, page 2 the other 50', async () => {
    const { calls } = showList({ recordings: stored(150, 2 * MB) });
    expect(screen.getByRole('status')).toHaveTextContent('Loading…');
    await settle();
    expect(rows()).toHaveLength(100);
    expect(heading()).toBe(`SCREEN RECORDINGS · 150 · ${formatBytes(200 * MB)} on this page`);
    expect(document.querySelectorAll('nav.vt-pager')).toHaveLength(2);

    fireEvent.click(pageButton(2));
    await settle();
    expect(rows()).toHaveLength(50);
    expect(heading()).toBe(`SCREEN RECORDINGS · 150 · ${formatBytes(100 * MB)} on this page`);
    expect(pageCalls(calls)).toEqual(['?page=1&pageSize=100', '?page=2&pageSize=100']);
  }, 15_000);

  it('a row shows its local start, the on-demand badge, its length and size', async () => {
    const recordings = stored(2, 3 * MB);
    showList({ recordings });
    await settle();
    const [first, second] = rows() as [HTMLElement, HTMLElement];
    expect(first).toHaveTextContent(`${when(recordings[0]!)}On-demand5m 0s · 3.0 MB`);
    expect(second).not.toHaveTextContent('On-demand');
    expect(heading()).toBe(`SCREEN RECORDINGS · 2 · ${formatBytes(6 * MB)}`);
  });

  it.each([
    ['a refusal with the service message', () => json(500, { message: 'Storage offline.' }), 'Storage offline.'],
    ['a lost connection', () => Promise.reject(new TypeError('Failed to fetch')), 'Failed to load recordings.'],
  ])('%s is not shown as an empty list', async (_name, answer, message) => {
    showList({ routes: { 'GET /api/vms/vm-1/recordings/page': answer } });
    await settle();
    expect(screen.getByRole('alert')).toHaveTextContent(message);
    expect(screen.getByText('Could not load recordings')).toBeInTheDocument();
    expect(
      screen.getByText('This is not the same as “no recordings” — nothing here says whether this machine has any.'),
    ).toBeInTheDocument();
    expect(screen.queryByText('No recordings yet')).toBeNull();
    expect(heading()).toBe('SCREEN RECORDINGS');
  });

  it('a workstation without recordings says how they come', async () => {
    showList({ recordings: [] });
    await settle();
    expect(screen.getByText('No recordings yet')).toBeInTheDocument();
    expect(
      screen.getByText('Recordings appear here once the agent uploads them (enable Screen Recording in Policies).'),
    ).toBeInTheDocument();
    expect(heading()).toBe('SCREEN RECORDINGS');
    expect(screen.queryByRole('checkbox')).toBeNull();
  });

  it('a page emptied meanwhile moves to the last page that has recordings, once', async () => {
    const { calls, held } = showList({ recordings: stored(150) });
    await settle();
    fireEvent.click(pageButton(2));
    await settle();
    held.splice(100);
    fireEvent.click(screen.getByRole('button', { name: 'Refresh' }));
    await settle();
    expect(rows()).toHaveLength(100);
    expect(pageCalls(calls)).toEqual([
      '?page=1&pageSize=100',
      '?page=2&pageSize=100',
      '?page=2&pageSize=100',
      '?page=1&pageSize=100',
    ]);
  }, 15_000);

  it('a service that answers empty pages with a total stays on the page instead of looping', async () => {
    const { calls } = showList({
      routes: { 'GET /api/vms/vm-1/recordings/page': () => json(200, { items: [], totalCount: 150 }) },
    });
    await settle();
    expect(pageCalls(calls)).toEqual(['?page=1&pageSize=100']);
    expect(screen.getByText('No recordings yet')).toBeInTheDocument();
  });

  it('a page that arrives after the workstation changed is dropped', async () => {
    let answerFirst: (r: Response) => void = () => undefined;
    const fake = routedFetch({
      'GET /api/vms/vm-1/recordings/page': () => new Promise<Response>((resolve) => (answerFirst = resolve)),
      'GET /api/vms/vm-2/recordings/page': () => json(200, { items: stored(1), totalCount: 1 }),
    });
    const services = testServices(fake.fetch, trackedUrls().urls);
    const props = { employeeName: 'A', canDelete: true, services };
    const { rerender } = render(<RecordingsList key="vm-1" vmId="vm-1" {...props} />);
    await settle();
    rerender(<RecordingsList key="vm-2" vmId="vm-2" {...props} />);
    await settle();
    answerFirst(json(200, { items: stored(7), totalCount: 7 }));
    await settle();
    expect(rows()).toHaveLength(1);
  });
});

describe('the player', () => {
  const player = () => screen.queryByRole('dialog', { name: /^Recording from / });

  it('downloads the video, plays it by itself, and releases it on close', async () => {
    const recordings = stored(2);
    const { urls, live } = showList({ recordings });
    await settle();
    fireEvent.click(within(rows()[0] as HTMLElement).getByRole('button', { name: 'Play' }));
    const dialog = screen.getByRole('dialog', { name: `Recording from ${when(recordings[0]!)}` });
    expect(within(dialog).getByRole('status')).toHaveTextContent('Loading…');
    expect(dialog).toHaveTextContent('5m 0s · 1.0 MB · On-demand');
    await settle();
    const video = dialog.querySelector('video') as HTMLVideoElement;
    expect(video.getAttribute('src')).toBe('blob:video-1');
    expect(video.autoplay).toBe(true);
    expect((vi.mocked(urls.create).mock.calls[0]?.[0] as Blob).size).toBe(64);
    expect(rows()[0]).toHaveClass('vt-recording--playing');

    fireEvent.click(within(dialog).getByRole('button', { name: 'Close player' }));
    expect(player()).toBeNull();
    expect(live.size).toBe(0);
  });

  it.each([
    ['Escape', () => fireEvent.keyDown(screen.getByRole('dialog'), { key: 'Escape' })],
    ['a press outside', () => fireEvent.mouseDown(screen.getByTestId('modal-backdrop'))],
  ])('%s closes it and releases the video', async (_name, dismiss) => {
    const { live } = showList();
    await settle();
    fireEvent.click(within(rows()[1] as HTMLElement).getByRole('button', { name: 'Play' }));
    await settle();
    expect(live.size).toBe(1);
    dismiss();
    expect(player()).toBeNull();
    expect(live.size).toBe(0);
  });

  it('holds one video at a time: a new playback releases the one before', async () => {
    const { urls, live } = showList();
    await settle();
    fireEvent.click(within(rows()[0] as HTMLElement).getByRole('button', { name: 'Play' }));
    await settle();
    // The modal stands over the page; a second playback comes from the list again.
    fireEvent.click(within(rows()[1] as HTMLElement).getByRole('button', { name: 'Play', hidden: true }));
    await settle();
    expect(urls.revoke).toHaveBeenCalledWith('blob:video-1');
    expect([...live]).toEqual(['blob:video-2']);
  });

  it('a download still running when the player closes is dropped, never turned into a URL', async () => {
    let answer: (r: Response) => void = () => undefined;
    const { urls } = showList({ content: () => new Promise<Response>((resolve) => (answer = resolve)) });
    await settle();
    fireEvent.click(within(rows()[0] as HTMLElement).getByRole('button', { name: 'Play' }));
    fireEvent.click(screen.getByRole('button', { name: 'Close player' }));
    answer(new Response(new Uint8Array(8)));
    await settle();
    expect(urls.create).not.toHaveBeenCalled();
  });

  it.each([
    [
      'with the service message',
      () => json(404, { message: 'The recording file is gone.' }),
      'The recording file is gone.',
    ],
    ['without one', () => new Response('', { status: 500 }), 'Failed to load the recording.'],
  ])('a failed download closes the player and shows the error %s', async (_name, content, message) => {
    const { urls } = showList({ content });
    await settle();
    fireEvent.click(within(rows()[0] as HTMLElement).getByRole('button', { name: 'Play' }));
    await settle();
    expect(player()).toBeNull();
    expect(screen.getByRole('alert')).toHaveTextContent(message);
    expect(urls.create).not.toHaveBeenCalled();
  });

  it('a new playback clears the error a failed one left', async () => {
    const { live } = showList({
      content: (call) =>
        call.path.endsWith('/rec-1/content')
          ? json(404, { message: 'The recording file is gone.' })
          : new Response(new Uint8Array(4)),
    });
    await settle();
    fireEvent.click(within(rows()[0] as HTMLElement).getByRole('button', { name: 'Play' }));
    await settle();
    expect(screen.getByRole('alert')).toHaveTextContent('The recording file is gone.');
    fireEvent.click(within(rows()[1] as HTMLElement).getByRole('button', { name: 'Play' }));
    expect(screen.queryByRole('alert')).toBeNull();
    await settle();
    expect(live.size).toBe(1);
  });

  it('the list going away releases the video', async () => {
    const { live, view } = showList();
    await settle();
    fireEvent.click(within(rows()[0] as HTMLElement).getByRole('button', { name: 'Play' }));
    await settle();
    expect(live.size).toBe(1);
    view.unmount();
    expect(live.size).toBe(0);
  });
});

describe('deleting one recording', () => {
  it('confirms with its facts, deletes, tells the size freed and reloads', async () => {
    const recordings = stored(3, 5 * MB);
    const { calls } = showList({ recordings, employeeName: null });
    await settle();
    fireEvent.click(screen.getByRole('button', { name: `Delete recording from ${when(recordings[1]!)}` }));
    const dialog = screen.getByRole('dialog', { name: 'Delete recording' });
    expect(dialog).toHaveTextContent(`Recording${when(recordings[1]!)}`);
    expect(dialog).toHaveTextContent('Employeethis employee');
    expect(dialog).toHaveTextContent('Length5m 0s');
    expect(dialog).toHaveTextContent('Storage freed5.0 MB');
    expect(dialog).toHaveTextContent(
      'The recording and its video file are permanently deleted. This cannot be undone, and the deletion is recorded in the audit log.',
    );
    fireEvent.click(within(dialog).getByRole('button', { name: 'Delete recording' }));
    await settle();
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(screen.getByText('Recording deleted · 5.0 MB freed.')).toBeInTheDocument();
    expect(rows()).toHaveLength(2);
    expect(pageCalls(calls)).toHaveLength(2);
  });

  it('a refused deletion stays in the dialog with the service message', async () => {
    showList({ routes: { 'DELETE /api/recordings/rec-1': () => json(403, { message: 'Not yours to delete.' }) } });
    await settle();
    fireEvent.click(deleteButtons()[0] as HTMLElement);
    const dialog = screen.getByRole('dialog', { name: 'Delete recording' });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Delete recording' }));
    await settle();
    expect(within(dialog).getByRole('alert')).toHaveTextContent('Not yours to delete.');
    expect(rows()).toHaveLength(3);
  });

  it('deleting the one that is playing closes the player and releases its video', async () => {
    const recordings = stored(2);
    const { live } = showList({ recordings });
    await settle();
    fireEvent.click(within(rows()[0] as HTMLElement).getByRole('button', { name: 'Play' }));
    await settle();
    // The player covers the list; its row's delete button is still the way in from a test.
    fireEvent.click(
      screen.getByRole('button', { name: `Delete recording from ${when(recordings[0]!)}`, hidden: true }),
    );
    fireEvent.click(screen.getByRole('button', { name: 'Delete recording', hidden: true }));
    await settle();
    expect(screen.queryByRole('dialog', { name: /^Recording from / })).toBeNull();
    expect(live.size).toBe(0);
    expect(rows()).toHaveLength(1);
  });

  // A hundred rows per page make each step slow in a test; three on the last page take the same road as fifty.
  it('deleting every recording of page 2 one by one returns the list to page 1', async () => {
    const { held, calls } = showList({ recordings: stored(103) });
    await settle();
    fireEvent.click(pageButton(2));
    await settle();
    for (let i = 0; i < 3; i++) {
      expect(rows()).toHaveLength(3 - i);
      fireEvent.click(deleteButtons()[0] as HTMLElement);
      fireEvent.click(within(screen.getByRole('dialog')).getByRole('button', { name: 'Delete recording' }));
      await settle();
    }
    expect(held).toHaveLength(100);
    expect(rows()).toHaveLength(100);
    expect(pageCalls(calls).at(-2)).toBe('?page=2&pageSize=100');
    expect(pageCalls(calls).at(-1)).toBe('?page=1&pageSize=100');
    expect(document.querySelectorAll('nav.vt-pager')).toHaveLength(0);
    expect(heading()).toBe(`SCREEN RECORDINGS · 100 · ${formatBytes(100 * MB)}`);
  }, 15_000);
});

describe('selection and capability', () => {
  it('select all marks the page, and the bar shows the count and size', async () => {
    showList({ recordings: stored(3, 2 * MB) });
    await settle();
    const all = screen.getByRole('checkbox', { name: 'Select all recordings on this page' }) as HTMLInputElement;
    const boxes = screen.getAllByRole('checkbox', { name: /^Select recording from / });
    fireEvent.click(boxes[1] as HTMLElement);
    expect(all.indeterminate).toBe(true);
    expect(all.checked).toBe(false);
    expect(screen.getByRole('region', { name: 'Selection' })).toHaveTextContent('1 recording selected · 2.0 MB');
    expect(rows()[1]).toHaveClass('vt-recording--selected');

    fireEvent.click(all);
    expect(all.checked).toBe(true);
    expect(all.indeterminate).toBe(false);
    expect(screen.getByRole('region', { name: 'Selection' })).toHaveTextContent('3 recordings selected · 6.0 MB');

    fireEvent.click(all);
    expect(screen.queryByRole('region', { name: 'Selection' })).toBeNull();
  });

  it('a reload keeps only the selected recordings still on the page', async () => {
    const { held } = showList({ recordings: stored(3, MB) });
    await settle();
    fireEvent.click(screen.getByRole('checkbox', { name: 'Select all recordings on this page' }));
    held.splice(0, 1);
    fireEvent.click(screen.getByRole('button', { name: 'Refresh' }));
    await settle();
    expect(screen.getByRole('region', { name: 'Selection' })).toHaveTextContent('2 recordings selected · 2.0 MB');
  });

  it('without the capability the list is view-only', async () => {
    showList({ canDelete: false });
    await settle();
    expect(rows()).toHaveLength(3);
    expect(screen.queryAllByRole('checkbox')).toHaveLength(0);
    expect(screen.queryByRole('button', { name: /^Delete/ })).toBeNull();
    expect(screen.queryByRole('button', { name: 'Save & Clear' })).toBeNull();
    expect(screen.getAllByRole('button', { name: 'Play' })).toHaveLength(3);
    expect(screen.getByRole('button', { name: 'Refresh' })).toBeInTheDocument();
  });

  it('with the capability Save & Clear stands in the header', async () => {
    showList();
    await settle();
    expect(screen.getByRole('button', { name: 'Save & Clear' })).toBeDisabled();
  });
});

describe('act is quiet', () => {
  it('no update escapes act while the list loads', async () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    showList();
    await act(async () => undefined);
    await settle();
    expect(errors).not.toHaveBeenCalled();
    errors.mockRestore();
  });
});

describe('bulk deletions', () => {
  const AS_OF = '2026-12-15T10:30:00Z';
  const bodyOf = (calls: RecordedCall[], key: string) =>
    calls.filter((c) => `${c.method} ${c.path}` === key).map((c) => c.body);

  it('"Delete selected" counts the selection, confirms it and deletes exactly that', async () => {
    const recordings = stored(4, 2 * MB);
    const { calls, held, count } = showList({
      recordings,
      routes: {
        'POST /api/recordings/delete-preview': () =>
          json(200, { count: 2, bytes: 4 * MB, bytesEstimated: false, asOfUtc: AS_OF }),
        'POST /api/recordings/bulk-delete': (call) => {
          const ids = (call.body as { ids: string[] }).ids;
          held.splice(0, held.length, ...held.filter((r) => !ids.includes(r.id)));
          return json(200, { outcome: 'Deleted', count: 2, bytes: 4 * MB });
        },
      },
    });
    await settle();
    fireEvent.click(screen.getByLabelText(`Select recording from ${when(recordings[1]!)}`));
    fireEvent.click(screen.getByLabelText(`Select recording from ${when(recordings[3]!)}`));
    fireEvent.click(screen.getByRole('button', { name: 'Delete selected' }));
    await settle();
    const dialog = screen.getByRole('dialog', { name: 'Delete 2 selected recordings' });
    expect(dialog).toHaveTextContent('Recordings2');
    expect(dialog).toHaveTextContent('EmployeeAda Lovelace');
    expect(dialog).toHaveTextContent('Storage freed4.0 MB');
    expect(dialog).toHaveTextContent(
      'All 2 recordings and their video files are permanently deleted. This cannot be undone. Recordings uploaded after you opened this dialog are not included.',
    );
    expect(within(dialog).queryByRole('textbox')).toBeNull();
    fireEvent.click(within(dialog).getByRole('button', { name: 'Delete 2 recordings' }));
    await settle();

    expect(bodyOf(calls, 'POST /api/recordings/delete-preview')).toEqual([
      { vmId: 'vm-1', scope: '2 selected', ids: ['rec-2', 'rec-4'] },
    ]);
    expect(bodyOf(calls, 'POST /api/recordings/bulk-delete')).toEqual([
      { vmId: 'vm-1', scope: '2 selected', ids: ['rec-2', 'rec-4'], asOfUtc: AS_OF, expectedCount: 2 },
    ]);
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(screen.getByText('Deleted 2 recordings · 4.0 MB freed.')).toBeInTheDocument();
    expect(rows()).toHaveLength(2);
    expect(screen.queryByRole('region', { name: 'Selection' })).toBeNull();
    expect(count('GET /api/data-retention')).toBe(2);
  });

  it('"Delete all for employee" in the background: the count to type, the progress, then page 1 without the player', async () => {
    const { calls, held } = showList({
      recordings: stored(250),
      routes: {
        'POST /api/recordings/delete-preview': () =>
          json(200, { count: 250, bytes: 250 * MB, bytesEstimated: false, asOfUtc: AS_OF }),
        'POST /api/recordings/bulk-delete': () => json(200, { outcome: 'Queued', jobId: 'job-9' }),
        'GET /api/data-retention/jobs/job-9': () => {
          held.splice(0);
          return json(200, { status: 'Completed', processedItems: 250, totalItems: 250, bytesFreed: 250 * MB });
        },
      },
    });
    await settle();
    fireEvent.click(pageButton(3));
    await settle();
    fireEvent.click(within(rows()[0] as HTMLElement).getByRole('button', { name: 'Play' }));
    await settle();
    // The player covers the page; the header's button is pressed through it.
    fireEvent.click(screen.getByRole('button', { name: 'Delete all for employee', hidden: true }));
    await settle();
    const dialog = screen.getByRole('dialog', { name: 'Delete all recordings for Ada Lovelace' });
    expect(dialog).toHaveTextContent(
      'All 250 recordings and their video files are permanently deleted. This cannot be undone. Recordings uploaded after you opened this dialog are not included. This many are deleted in the background; you can keep working while it runs.',
    );
    const confirm = within(dialog).getByRole('button', { name: 'Delete 250 recordings' });
    expect(confirm).toBeDisabled();
    fireEvent.change(within(dialog).getByRole('textbox'), { target: { value: '250' } });
    fireEvent.click(confirm);
    await settle();
    await settle();

    expect(bodyOf(calls, 'POST /api/recordings/delete-preview')).toEqual([
      { vmId: 'vm-1', scope: 'all recordings for Ada Lovelace' },
    ]);
    expect(screen.getByText('Deleted 250 recordings · 250 MB freed.')).toBeInTheDocument();
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(pageCalls(calls).at(-1)).toBe('?page=1&pageSize=100');
    expect(screen.getByText('No recordings yet')).toBeInTheDocument();
  }, 15_000);

  it('a job that ends later takes the list as it is then: the player opened meanwhile closes, page 1 reloads', async () => {
    vi.useFakeTimers();
    try {
      const running = { status: 'Running', processedItems: 1, totalItems: 3, bytesFreed: MB, scopeLabel: 'all' };
      const { calls } = showList({
        recordings: stored(150),
        routes: {
          'POST /api/recordings/delete-preview': () =>
            json(200, { count: 3, bytes: 3 * MB, bytesEstimated: false, asOfUtc: AS_OF }),
          'POST /api/recordings/bulk-delete': () => json(200, { outcome: 'Queued', jobId: 'job-2' }),
          'GET /api/data-retention/jobs/job-2': [
            () => json(200, running),
            () => json(200, { ...running, status: 'Completed', processedItems: 3, bytesFreed: 3 * MB }),
          ],
        },
      });
      await settle();
      fireEvent.click(pageButton(2));
      await settle();
      fireEvent.click(screen.getByRole('button', { name: 'Delete all for employee' }));
      await settle();
      fireEvent.click(screen.getByRole('button', { name: 'Delete 3 recordings' }));
      await settle();
      expect(screen.getByText(/^Deleting in the background/)).toBeInTheDocument();

      fireEvent.click(pageButton(1));
      await settle();
      fireEvent.click(within(rows()[0] as HTMLElement).getByRole('button', { name: 'Play' }));
      await settle();
      const loadsBefore = pageCalls(calls).length;
      await act(() => vi.advanceTimersByTimeAsync(2_000));
      await settle();
      expect(screen.getByText('Deleted 3 recordings · 3.0 MB freed.')).toBeInTheDocument();
      expect(screen.queryByRole('dialog', { name: /^Recording from / })).toBeNull();
      expect(pageCalls(calls).slice(loadsBefore)).toEqual(['?page=1&pageSize=100']);
    } finally {
      vi.useRealTimers();
    }
  }, 20_000);

  it.each([
    [
      'a job that fails without a reason',
      { status: 'Failed', processedItems: 40, totalItems: 300, bytesFreed: 0 },
      'The background deletion stopped after 40 recordings: unknown error. Nothing else was changed; you can run it again.',
    ],
    [
      'a job that fails with one',
      { status: 'Failed', processedItems: 1200, totalItems: 3000, bytesFreed: 0, error: 'Storage offline' },
      'The background deletion stopped after 1,200 recordings: Storage offline. Nothing else was changed; you can run it again.',
    ],
  ])('%s tells how far it went', async (_name, job, text) => {
    showList({
      routes: {
        'POST /api/recordings/delete-preview': () =>
          json(200, { count: 3, bytes: 3 * MB, bytesEstimated: false, asOfUtc: AS_OF }),
        'POST /api/recordings/bulk-delete': () => json(200, { outcome: 'Queued', jobId: 'job-1' }),
        'GET /api/data-retention/jobs/job-1': () => json(200, job),
      },
    });
    await settle();
    fireEvent.click(screen.getByRole('button', { name: 'Delete all for employee' }));
    await settle();
    fireEvent.click(screen.getByRole('button', { name: 'Delete 3 recordings' }));
    await settle();
    await settle();
    expect(screen.getByRole('alert')).toHaveTextContent(text);
  });

  it.each([
    // The count's own failure text comes first: the page's text is for a failure without one.
    ['a count that fails', () => json(500, {}), 'error', 'Failed to count what would be deleted.'],
    ['a count with the service message', () => json(403, { message: 'Not allowed.' }), 'error', 'Not allowed.'],
    [
      'nothing to count',
      () => json(200, { count: 0, bytes: 0, bytesEstimated: false, asOfUtc: AS_OF }),
      'info',
      'There is nothing to delete.',
    ],
  ])('%s becomes a notice and opens no dialog', async (_name, preview, tone, text) => {
    const { count } = showList({ routes: { 'POST /api/recordings/delete-preview': preview } });
    await settle();
    fireEvent.click(screen.getByRole('button', { name: 'Delete all for employee' }));
    await settle();
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(document.querySelector(`.vt-notice--${tone}`)).toHaveTextContent(text);
    expect(count('GET /api/vms/vm-1/recordings/page')).toBe(tone === 'info' ? 2 : 1);
  });

  it('a selection that changed on the service reloads the list and keeps the dialog with the message', async () => {
    const { count } = showList({
      routes: {
        'POST /api/recordings/delete-preview': () =>
          json(200, { count: 3, bytes: 3 * MB, bytesEstimated: false, asOfUtc: AS_OF }),
        'POST /api/recordings/bulk-delete': () => json(409, { count: 4 }),
      },
    });
    await settle();
    fireEvent.click(screen.getByRole('button', { name: 'Delete all for employee' }));
    await settle();
    const dialog = screen.getByRole('dialog', { name: 'Delete all recordings for Ada Lovelace' });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Delete 3 recordings' }));
    await settle();
    expect(within(dialog).getByRole('alert')).toHaveTextContent('The selection changed. Review it and confirm again.');
    expect(count('GET /api/vms/vm-1/recordings/page')).toBe(2);
  });

  it('the retention badge reads the recordings policy and size', async () => {
    showList();
    await settle();
    expect(screen.getByRole('button', { name: /^Auto delete after/ })).toHaveTextContent(
      'Auto delete after 30 days · 3.0 GB',
    );
  });
});
