import '@testing-library/jest-dom/vitest';
import { act, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import type { VerifyProgress, VerifyReport } from '../../core/archive-bridge';
import { createObservableStore } from '../../core/observable-store';
import type { MediaArchiveStatus } from '../archiver/api';
import {
  INITIAL_STATUS,
  type ArchiverStatus,
  type MediaArchiver,
  type SaveAndClearResult,
} from '../archiver/media-archiver';
import { formatLastSaved, saveAndClearNotice } from './panel-state';
import { SaveAndClearButton } from './save-and-clear-button';
import { COUNTS_REDRAW_MS, SavePanel, type SavePanelHost } from './save-panel';

const NOW = Date.parse('2026-12-15T12:00:00Z');

const CLEAN_REPORT: VerifyReport = {
  verified: ['Ann (PC-7)/2025-03-03/Recordings/09-05-07_rec1.mp4', 'Ann (PC-7)/2025-03-03/Screenshots/09-06-00_s1.jpg'],
  missing: [],
  altered: [],
  unlisted: [],
  cancelled: false,
};
const HOUR = 3_600_000;

const SERVER: MediaArchiveStatus = {
  pendingRecordings: 1234,
  pendingRecordingBytes: 5 * 1024 * 1024,
  pendingScreenshotFiles: 56,
  oldestPendingUtc: null,
  intakePaused: false,
  serverFreeBytes: 20 * 1024 ** 3,
  serverTotalBytes: 100 * 1024 ** 3,
  lastSavedUtc: null,
  lastSavedDevice: null,
};

/** An archiver whose status the test sets; its operations are spies. */
function fakeArchiver(initial: Partial<ArchiverStatus> = {}) {
  const status = createObservableStore<ArchiverStatus>({ ...INITIAL_STATUS, ...initial });
  const stopWatching = vi.fn();
  const archiver = {
    subscribe: status.subscribe,
    getStatus: status.getSnapshot,
    start: vi.fn(async () => undefined),
    stop: vi.fn(),
    chooseFolder: vi.fn(async (): Promise<string | null> => '/chosen'),
    refreshServerStatus: vi.fn(async () => undefined),
    watchServerStatus: vi.fn((_insideHost: boolean) => stopWatching),
    runPass: vi.fn(async (_vmId?: string) => 3),
    saveAndClear: vi.fn(async (_vmId: string): Promise<SaveAndClearResult> => ({
      recordingsCleared: 4,
      screenshotsCleared: 6,
      recordingBytes: 1024 * 1024,
      screenshotBytes: 1024 * 1024,
      recordingsNotSaved: 0,
      screenshotFilesNotSaved: 0,
      saved: 10,
    })),
  } satisfies MediaArchiver;
  return {
    archiver,
    stopWatching,
    set(change: Partial<ArchiverStatus>) {
      act(() => status.update((current) => ({ ...current, ...change })));
    },
  };
}

function fakeHost(
  inside: boolean,
  autostart: boolean | Error = false,
): SavePanelHost & { setAutostart: ReturnType<typeof vi.fn> } {
  return {
    isAvailable: () => inside,
    autostartEnabled: vi.fn(async () => {
      if (autostart instanceof Error) throw autostart;
      return autostart;
    }),
    setAutostart: vi.fn(async (enabled: boolean) => enabled),
    verifySavedFiles: vi.fn(async (): Promise<VerifyReport> => ({ ...CLEAN_REPORT })),
    verifyProgress: vi.fn(async (): Promise<VerifyProgress> => ({
      running: true,
      filesDone: 3,
      filesTotal: 1200,
      bytesDone: 5 * 1024 * 1024,
      bytesTotal: 2 * 1024 ** 3,
    })),
    cancelVerify: vi.fn(async () => undefined),
  };
}

function renderPanel(status: Partial<ArchiverStatus>, inside = true, host = fakeHost(inside)) {
  const fake = fakeArchiver(status);
  const view = render(<SavePanel archiver={fake.archiver} host={host} now={() => NOW} />);
  const panel = screen.getByRole('region', { name: 'Save to this computer' });
  return { ...fake, host, view, panel };
}

const ago = (ms: number) => new Date(NOW - ms).toISOString();

describe('the tone of the panel', () => {
  it.each<[string, Partial<ArchiverStatus>, string]>([
    ['no server status yet', {}, 'green'],
    ['nothing waiting, no folder', { server: { ...SERVER, pendingRecordings: 0, pendingScreenshotFiles: 0 } }, 'green'],
    ['3 waiting and no folder', { server: { ...SERVER, pendingRecordings: 1, pendingScreenshotFiles: 2 } }, 'amber'],
    [
      '3 waiting with a folder',
      { folder: '/a', server: { ...SERVER, pendingRecordings: 1, pendingScreenshotFiles: 2 } },
      'green',
    ],
    ['intake paused', { folder: '/a', server: { ...SERVER, intakePaused: true } }, 'red'],
    ['overdue, no folder', { server: { ...SERVER, oldestPendingUtc: ago(24 * HOUR + 60_000) } }, 'red'],
    [
      'exactly 24 hours with a folder',
      { folder: '/a', server: { ...SERVER, oldestPendingUtc: ago(24 * HOUR) } },
      'green',
    ],
    [
      'one minute over 24 hours with a folder',
      { folder: '/a', server: { ...SERVER, oldestPendingUtc: ago(24 * HOUR + 60_000) } },
      'red',
    ],
  ])('%s → %s', (_name, status, tone) => {
    const { panel } = renderPanel(status);
    expect(panel).toHaveAttribute('data-tone', tone);
    expect(panel).toHaveClass(`vt-save-panel--${tone}`);
  });
});

describe('the alerts', () => {
  const LOW =
    'The server is low on space (20 GB free), so new recordings and screenshots are paused on the employee computers. Save and clear to resume.';
  const OVERDUE =
    'Some recordings or screenshots have waited more than 24 hours to be saved. They stay on the server until a computer saves them.';

  it.each<[string, Partial<MediaArchiveStatus>, string | null]>([
    [
      'paused and overdue together show only the low-space alert',
      { intakePaused: true, oldestPendingUtc: ago(30 * HOUR) },
      LOW,
    ],
    ['paused alone', { intakePaused: true }, LOW],
    ['overdue by one minute', { oldestPendingUtc: ago(24 * HOUR + 60_000) }, OVERDUE],
    ['exactly 24 hours is not overdue', { oldestPendingUtc: ago(24 * HOUR) }, null],
    ['nothing to tell', {}, null],
  ])('%s', (_name, change, expected) => {
    const { panel } = renderPanel({ folder: '/a', server: { ...SERVER, ...change } });
    if (expected === null) {
      expect(panel).not.toHaveTextContent('low on space');
      expect(panel).not.toHaveTextContent('more than 24 hours');
    } else {
      expect(panel).toHaveTextContent(expected);
      expect(panel.querySelectorAll('.vt-save-panel__alert')).toHaveLength(1);
    }
  });
});

describe('the status text', () => {
  it('shows "Loading…" until the server status is known, and asks for it once shown', () => {
    const { panel, archiver } = renderPanel({});
    expect(panel).toHaveTextContent('Loading…');
    expect(archiver.watchServerStatus).toHaveBeenCalledTimes(1);
  });

  it('shows counts with grouping in bold, sizes, the last save with its device, and the server space', () => {
    const lastSavedUtc = '2026-12-14T16:07:00Z';
    const { panel } = renderPanel({
      folder: '/a',
      server: { ...SERVER, lastSavedUtc, lastSavedDevice: 'ADMIN-PC' },
    });
    const status = panel.querySelector('.vt-save-panel__status') as HTMLElement;
    expect(status.textContent).toBe(
      `Waiting to be saved: 1,234 recordings (5.0 MB) and 56 screenshots. Last saved: ${formatLastSaved(lastSavedUtc)} on ADMIN-PC. Server space free: 20 GB of 100 GB. Saved files are removed from the server 24 hours after they were captured.`,
    );
    expect([...status.querySelectorAll('strong')].map((s) => s.textContent)).toEqual([
      '1,234',
      '56',
      formatLastSaved(lastSavedUtc),
    ]);
  });

  it('says "never" without a last save, and hides the server space when the total is 0', () => {
    const { panel } = renderPanel({ server: { ...SERVER, serverTotalBytes: 0 } });
    const status = panel.querySelector('.vt-save-panel__status') as HTMLElement;
    expect(status.textContent).toBe(
      'Waiting to be saved: 1,234 recordings (5.0 MB) and 56 screenshots. Last saved: never. Saved files are removed from the server 24 hours after they were captured.',
    );
  });

  it('writes the last save as short month, day, hour and two-digit minute', () => {
    const text = formatLastSaved(new Date(2026, 2, 3, 9, 5).toISOString());
    expect(text).toMatch(/Mar/);
    expect(text).toMatch(/\b3\b/);
    expect(text).toMatch(/9:05/);
  });
});

describe('inside the desktop host', () => {
  it('with no folder and 3 waiting: amber, the folder prompt, "Choose folder", no "Save now", Save & Clear disabled with the folder reason', async () => {
    const fake = fakeArchiver({ server: { ...SERVER, pendingRecordings: 1, pendingScreenshotFiles: 2 } });
    const host = fakeHost(true);
    render(
      <>
        <SavePanel archiver={fake.archiver} host={host} now={() => NOW} />
        <SaveAndClearButton
          vmId="vm-1"
          employeeName="Ann Lee"
          onNotice={vi.fn()}
          archiver={fake.archiver}
          host={host}
        />
      </>,
    );
    const panel = screen.getByRole('region', { name: 'Save to this computer' });
    expect(panel).toHaveAttribute('data-tone', 'amber');
    expect(within(panel).getByText('Choose a folder to start saving.').tagName).toBe('STRONG');
    expect(within(panel).getByRole('button', { name: 'Choose folder' })).toBeEnabled();
    expect(within(panel).queryByRole('button', { name: 'Save now' })).toBeNull();
    const button = screen.getByRole('button', { name: 'Save & Clear' });
    expect(button).toBeDisabled();
    expect(button).toHaveAttribute('title', 'Choose a folder to save to first (Save to this computer, above).');
  });

  it('with a folder: the path, "Change folder", and "Save now" disabled while a pass runs with "Saving…"', () => {
    const fake = renderPanel({ folder: 'C:\\Archive' });
    expect(within(fake.panel).getByText('C:\\Archive').tagName).toBe('CODE');
    expect(within(fake.panel).getByRole('button', { name: 'Change folder' })).toBeEnabled();
    expect(within(fake.panel).getByRole('button', { name: 'Save now' })).toBeEnabled();
    expect(fake.panel).not.toHaveTextContent('Saving…');
    fake.set({ running: true });
    expect(within(fake.panel).getByRole('button', { name: 'Save now' })).toBeDisabled();
    expect(within(fake.panel).getByRole('status')).toHaveTextContent('Saving…');
  });

  it('shows what was saved since the app started only after something was saved', () => {
    const fake = renderPanel({ folder: '/a' });
    expect(fake.panel).not.toHaveTextContent('since the app started');
    fake.set({ savedThisSession: 1500, savedBytesThisSession: 3 * 1024 * 1024 });
    expect(fake.panel).toHaveTextContent('1,500 saved (3.0 MB) since the app started');
  });

  it('does not show the desktop-app hint', () => {
    const { panel } = renderPanel({});
    expect(panel).not.toHaveTextContent('Saving is done by the VarnelTeam desktop app');
  });

  it.each([
    ['enabled', true, true],
    ['disabled', false, false],
  ])('reads start at login once shown: %s', async (_name, state, checked) => {
    const { panel } = renderPanel({}, true, fakeHost(true, state));
    const box = await within(panel).findByRole('checkbox', {
      name: 'Start with Windows (keeps saving in the background)',
    });
    expect((box as HTMLInputElement).checked).toBe(checked);
  });

  it('hides the start-at-login switch when it cannot be read', async () => {
    const host = fakeHost(true, new Error('no registration'));
    const { panel } = renderPanel({}, true, host);
    await act(async () => undefined);
    expect(host.autostartEnabled).toHaveBeenCalledTimes(1);
    expect(within(panel).queryByRole('checkbox')).toBeNull();
  });

  it('switching start at login shows what the host returns, not what was asked', async () => {
    const host = fakeHost(true, false);
    host.setAutostart.mockResolvedValueOnce(false);
    const { panel } = renderPanel({}, true, host);
    const box = await within(panel).findByRole('checkbox');
    await userEvent.setup().click(box);
    expect(host.setAutostart).toHaveBeenCalledWith(true);
    expect((box as HTMLInputElement).checked).toBe(false);
  });

  it('a refused start-at-login switch keeps its state and shows the host text', async () => {
    const host = fakeHost(true, true);
    host.setAutostart.mockRejectedValueOnce(new Error('the registration was refused'));
    const { panel } = renderPanel({}, true, host);
    const box = await within(panel).findByRole('checkbox');
    await userEvent.setup().click(box);
    expect(await within(panel).findByRole('alert')).toHaveTextContent('the registration was refused');
    expect((box as HTMLInputElement).checked).toBe(true);
  });

  it('a failed folder choice shows in the alert line; choosing again clears it first', async () => {
    const fake = renderPanel({});
    fake.archiver.chooseFolder.mockRejectedValueOnce(new Error('cannot write to that folder: Permission denied'));
    const user = userEvent.setup();
    await user.click(within(fake.panel).getByRole('button', { name: 'Choose folder' }));
    expect(await within(fake.panel).findByRole('alert')).toHaveTextContent(
      'cannot write to that folder: Permission denied',
    );
    await user.click(within(fake.panel).getByRole('button', { name: 'Choose folder' }));
    expect(within(fake.panel).queryByRole('alert')).toBeNull();
    expect(fake.archiver.chooseFolder).toHaveBeenCalledTimes(2);
  });

  it('"Save now" runs an unrestricted pass; its failure shows in the alert line', async () => {
    const fake = renderPanel({ folder: '/a' });
    fake.archiver.runPass.mockRejectedValueOnce(
      new Error('Could not list the recordings and screenshots waiting to be saved.'),
    );
    await userEvent.setup().click(within(fake.panel).getByRole('button', { name: 'Save now' }));
    expect(fake.archiver.runPass).toHaveBeenCalledWith();
    expect(await within(fake.panel).findByRole('alert')).toHaveTextContent(
      'Could not list the recordings and screenshots waiting to be saved.',
    );
  });

  it('the panel error wins over the archiver last error, which shows when there is no panel error', async () => {
    const fake = renderPanel({ folder: '/a', lastError: 'The server refused 1 saved file(s): unknown key' });
    expect(within(fake.panel).getByRole('alert')).toHaveTextContent('The server refused 1 saved file(s): unknown key');
    fake.archiver.runPass.mockRejectedValueOnce(new Error('pass failed now'));
    await userEvent.setup().click(within(fake.panel).getByRole('button', { name: 'Save now' }));
    expect(await within(fake.panel).findByText('pass failed now')).toBeInTheDocument();
    expect(within(fake.panel).getAllByRole('alert')).toHaveLength(1);
  });

  it('watches the server status without the 60 s refresh, and stops when the panel goes', () => {
    const fake = renderPanel({});
    expect(fake.archiver.watchServerStatus).toHaveBeenCalledWith(true);
    fake.view.unmount();
    expect(fake.stopWatching).toHaveBeenCalledTimes(1);
  });
});

describe('the counts of a running pass', () => {
  const savedLine = (panel: HTMLElement) => within(panel).queryByText(/since the app started/)?.textContent ?? null;

  it('are redrawn at most every half second, and the end of the pass at once', async () => {
    vi.useFakeTimers();
    try {
      const { panel, set } = renderPanel({
        folder: '/a',
        running: true,
        savedThisSession: 1,
        savedBytesThisSession: 1024,
      });
      expect(savedLine(panel)).toBe('1 saved (1.0 KB) since the app started');
      set({ savedThisSession: 2, savedBytesThisSession: 2048 });
      set({ savedThisSession: 3, savedBytesThisSession: 3072 });
      expect(savedLine(panel)).toBe('1 saved (1.0 KB) since the app started');
      await act(async () => {
        await vi.advanceTimersByTimeAsync(COUNTS_REDRAW_MS);
      });
      expect(savedLine(panel)).toBe('3 saved (3.0 KB) since the app started');
      set({ savedThisSession: 4, savedBytesThisSession: 4096 });
      set({ running: false });
      expect(savedLine(panel)).toBe('4 saved (4.0 KB) since the app started');
    } finally {
      vi.useRealTimers();
    }
  });

  it('outside a pass every change is drawn at once', () => {
    const { panel, set } = renderPanel({ folder: '/a', savedThisSession: 1, savedBytesThisSession: 1024 });
    set({ savedThisSession: 2, savedBytesThisSession: 2048 });
    expect(savedLine(panel)).toBe('2 saved (2.0 KB) since the app started');
  });
});

describe('verifying the saved files', () => {
  it('is offered only inside the host with a folder', () => {
    const withFolder = renderPanel({ folder: '/a' });
    expect(within(withFolder.panel).getByRole('button', { name: 'Verify saved files' })).toBeInTheDocument();
    withFolder.view.unmount();
    const noFolder = renderPanel({ folder: null });
    expect(within(noFolder.panel).queryByRole('button', { name: 'Verify saved files' })).toBeNull();
    noFolder.view.unmount();
    const browser = renderPanel({ folder: '/a' }, false);
    expect(within(browser.panel).queryByRole('button', { name: 'Verify saved files' })).toBeNull();
  });

  it.each<[string, Partial<VerifyReport>, string, Array<[string, string[]]>]>([
    ['all match', {}, 'All 2 saved file(s) match their checksums.', []],
    [
      'one altered and one missing',
      {
        verified: ['a/x.jpg'],
        altered: ['Ann (PC-7)/2025-03-03/Recordings/09-05-07_rec1.mp4'],
        missing: ['Ann (PC-7)/2025-03-03/Screenshots/09-06-00_s1.jpg'],
      },
      '1 saved file(s) match their checksums; 2 need attention.',
      [
        ['Missing', ['Ann (PC-7)/2025-03-03/Screenshots/09-06-00_s1.jpg']],
        ['Altered since saving', ['Ann (PC-7)/2025-03-03/Recordings/09-05-07_rec1.mp4']],
      ],
    ],
    [
      'a file no list names',
      { unlisted: ['b/notes.txt'] },
      '2 saved file(s) match their checksums; 1 need attention.',
      [['Not in any checksum list', ['b/notes.txt']]],
    ],
    [
      'cancelled',
      { verified: ['a/x.jpg'], cancelled: true },
      'The check was cancelled; 1 saved file(s) match their checksums so far.',
      [],
    ],
  ])('%s: says so and names each file under its finding', async (_name, change, summary, findings) => {
    const host = fakeHost(true);
    host.verifySavedFiles = vi.fn(async () => ({ ...CLEAN_REPORT, ...change }));
    const { panel } = renderPanel({ folder: '/a' }, true, host);
    await userEvent.click(within(panel).getByRole('button', { name: 'Verify saved files' }));
    expect(await within(panel).findByText(summary)).toBeInTheDocument();
    for (const label of ['Missing', 'Altered since saving', 'Not in any checksum list']) {
      const expected = findings.find(([l]) => l === label)?.[1];
      const list = within(panel).queryByRole('list', { name: label });
      if (expected === undefined) {
        expect(list).toBeNull();
      } else {
        expect(
          within(list as HTMLElement)
            .getAllByRole('listitem')
            .map((li) => li.textContent),
        ).toEqual(expected);
      }
    }
  });

  it('shows the progress while the host checks, and Cancel asks the host to stop', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    try {
      const host = fakeHost(true);
      let finish!: (report: VerifyReport) => void;
      host.verifySavedFiles = vi.fn(() => new Promise<VerifyReport>((resolve) => (finish = resolve)));
      const { panel } = renderPanel({ folder: '/a' }, true, host);
      await userEvent.click(within(panel).getByRole('button', { name: 'Verify saved files' }));
      expect(within(panel).getByRole('button', { name: 'Verify saved files' })).toBeDisabled();
      await act(async () => {
        await vi.advanceTimersByTimeAsync(500);
      });
      expect(within(panel).getByText('Checking saved files: 3 of 1,200 (5.0 MB of 2.0 GB)…')).toBeInTheDocument();
      await userEvent.click(within(panel).getByRole('button', { name: 'Cancel' }));
      expect(host.cancelVerify).toHaveBeenCalledTimes(1);
      await act(async () => finish({ ...CLEAN_REPORT, cancelled: true }));
      expect(within(panel).queryByRole('button', { name: 'Cancel' })).toBeNull();
      expect(within(panel).getByRole('button', { name: 'Verify saved files' })).toBeEnabled();
    } finally {
      vi.useRealTimers();
    }
  });

  it('a check the host cannot run shows its text', async () => {
    const host = fakeHost(true);
    host.verifySavedFiles = vi.fn(async () => {
      throw new Error('no archive folder chosen');
    });
    const { panel } = renderPanel({ folder: '/a' }, true, host);
    await userEvent.click(within(panel).getByRole('button', { name: 'Verify saved files' }));
    expect(await within(panel).findByText('no archive folder chosen')).toBeInTheDocument();
  });
});

describe('in a plain browser', () => {
  it('shows the status and the desktop-app hint, and no host controls', () => {
    const host = fakeHost(false);
    const { panel, archiver } = renderPanel({ server: SERVER }, false, host);
    expect(panel).toHaveTextContent(
      "Saving is done by the VarnelTeam desktop app on an admin's computer; open it there to choose the folder.",
    );
    expect(panel).toHaveTextContent('Waiting to be saved:');
    expect(within(panel).queryByRole('button')).toBeNull();
    expect(within(panel).queryByRole('checkbox')).toBeNull();
    expect(host.autostartEnabled).not.toHaveBeenCalled();
    expect(archiver.watchServerStatus).toHaveBeenCalledWith(false);
  });

  it('Save & Clear is disabled with the desktop-app reason', () => {
    const fake = fakeArchiver({ folder: null });
    render(
      <SaveAndClearButton
        vmId="vm-1"
        employeeName="Ann"
        onNotice={vi.fn()}
        archiver={fake.archiver}
        host={fakeHost(false)}
      />,
    );
    const button = screen.getByRole('button', { name: 'Save & Clear' });
    expect(button).toBeDisabled();
    expect(button).toHaveAttribute('title', 'Open the VarnelTeam desktop app to save to your computer and clear.');
  });
});

describe('Save & Clear', () => {
  function renderButton(status: Partial<ArchiverStatus> = { folder: 'D:\\Saved' }) {
    const fake = fakeArchiver(status);
    const onNotice = vi.fn();
    render(
      <SaveAndClearButton
        vmId="vm-9"
        employeeName="Ann Lee"
        onNotice={onNotice}
        archiver={fake.archiver}
        host={fakeHost(true)}
      />,
    );
    return { ...fake, onNotice, button: screen.getByRole('button', { name: 'Save & Clear' }) };
  }

  it("names the employee in the dialog's title and explanation isolated from the words around it", async () => {
    const fake = fakeArchiver({ folder: 'D:\\Saved' });
    const name = '\u202Eאנה לוי';
    render(
      <SaveAndClearButton
        vmId="vm-9"
        employeeName={name}
        onNotice={vi.fn()}
        archiver={fake.archiver}
        host={fakeHost(true)}
      />,
    );
    await userEvent.setup().click(screen.getByRole('button', { name: 'Save & Clear' }));
    const dialog = screen.getByRole('dialog', { name: `Save & clear ${name}` });
    expect([...dialog.querySelectorAll('bdi')].map((bdi) => bdi.textContent)).toEqual([name, name]);
  });

  it('is disabled without a tooltip while a pass runs', () => {
    const fake = renderButton();
    expect(fake.button).toBeEnabled();
    fake.set({ running: true });
    expect(fake.button).toBeDisabled();
    expect(fake.button).not.toHaveAttribute('title');
  });

  it('opens the confirmation with the facts and explanation, and on success closes and hands over the notice', async () => {
    const fake = renderButton();
    const user = userEvent.setup();
    await user.click(fake.button);
    const dialog = screen.getByRole('dialog', { name: 'Save & clear Ann Lee' });
    expect(dialog).toHaveTextContent('Saves to');
    expect(dialog).toHaveTextContent('D:\\Saved');
    expect(dialog).toHaveTextContent('Then removes');
    expect(dialog).toHaveTextContent('Only what was saved, from the server');
    expect(dialog).toHaveAccessibleDescription(
      'Every recording and screenshot of Ann Lee captured until now is first saved into your folder. Only the files that were saved are then removed from the server; anything that could not be saved stays there.',
    );
    expect(within(dialog).queryByRole('textbox')).toBeNull();
    await user.click(within(dialog).getByRole('button', { name: 'Save & Clear' }));
    expect(fake.archiver.saveAndClear).toHaveBeenCalledWith('vm-9');
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(fake.onNotice).toHaveBeenCalledWith({
      tone: 'success',
      text: 'Saved 10 file(s) to D:\\Saved. Removed 4 recording(s) and 6 screenshot(s) from the server (2.0 MB freed).',
    });
  });

  it('a failure keeps the dialog open with its message and hands over no notice', async () => {
    const fake = renderButton();
    fake.archiver.saveAndClear.mockRejectedValueOnce(
      new Error('A recording downloaded incompletely (1 of 2 bytes); it will be retried.'),
    );
    const user = userEvent.setup();
    await user.click(fake.button);
    const dialog = screen.getByRole('dialog');
    await user.click(within(dialog).getByRole('button', { name: 'Save & Clear' }));
    expect(
      await within(dialog).findByText('A recording downloaded incompletely (1 of 2 bytes); it will be retried.'),
    ).toBeInTheDocument();
    expect(screen.getByRole('dialog')).toBeInTheDocument();
    expect(fake.onNotice).not.toHaveBeenCalled();
  });
});

describe('the Save & Clear notice', () => {
  const result = (change: Partial<SaveAndClearResult>): SaveAndClearResult => ({
    recordingsCleared: 4,
    screenshotsCleared: 6,
    recordingBytes: 3 * 1024 * 1024,
    screenshotBytes: 1024 * 1024,
    recordingsNotSaved: 0,
    screenshotFilesNotSaved: 0,
    saved: 10,
    ...change,
  });

  it.each<[string, Partial<SaveAndClearResult>, 'success' | 'info', string]>([
    [
      'everything saved',
      {},
      'success',
      'Saved 10 file(s) to /srv/a. Removed 4 recording(s) and 6 screenshot(s) from the server (4.0 MB freed).',
    ],
    [
      '2 not saved',
      { recordingsNotSaved: 1, screenshotFilesNotSaved: 1 },
      'info',
      'Saved 10 file(s) to /srv/a. Removed 4 recording(s) and 6 screenshot(s) from the server (4.0 MB freed). 2 could not be saved yet and stay on the server.',
    ],
    [
      'large counts are grouped',
      { saved: 12345, recordingsCleared: 1000, screenshotsCleared: 11345, screenshotFilesNotSaved: 2000 },
      'info',
      'Saved 12,345 file(s) to /srv/a. Removed 1,000 recording(s) and 11,345 screenshot(s) from the server (4.0 MB freed). 2,000 could not be saved yet and stay on the server.',
    ],
    [
      'nothing to do',
      { saved: 0, recordingsCleared: 0, screenshotsCleared: 0, recordingBytes: 0, screenshotBytes: 0 },
      'success',
      'Saved 0 file(s) to /srv/a. Removed 0 recording(s) and 0 screenshot(s) from the server (0 B freed).',
    ],
  ])('%s', (_name, change, tone, text) => {
    expect(saveAndClearNotice(result(change), '/srv/a')).toEqual({ tone, text });
  });
});
