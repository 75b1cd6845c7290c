import '@testing-library/jest-dom/vitest';
import { fireEvent, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { settle } from '../../core/testing/settle';
import { json } from '../../core/testing/fake-fetch';
import { longDate } from './date-range';
import { DELETE_ONE_EXPLANATION } from './delete-screenshot-dialog';
import {
  countingImageUrls,
  fakeScreenshotService,
  screenshotRun,
  screenshotSample,
  testServices,
  type FakeScreenshotService,
} from './screenshot-fixture';
import { SCREENSHOT_DELETED, WorkstationView } from './workstation-view';
import { inTimeZone } from '../../core/testing/time-zone';

inTimeZone('UTC');
// A page of 100 tiles takes a while to draw in a simulated document.
vi.setConfig({ testTimeout: 20_000 });

const PAGE = 'GET /api/vms/vm-1/screenshots/page';
const PREVIEW = 'POST /api/screenshots/delete-preview';
const BULK = 'POST /api/screenshots/bulk-delete';
const AS_OF = '2026-12-15T12:00:00Z';

function show(
  service: FakeScreenshotService,
  options: { canDelete?: boolean; routes?: Parameters<typeof fakeScreenshotService>[2] } = {},
) {
  const fake = fakeScreenshotService('vm-1', service, {
    // Counting finds nothing unless a test says otherwise.
    [PREVIEW]: () => json(200, { count: 0, bytes: 0, bytesEstimated: false, asOfUtc: AS_OF }),
    ...options.routes,
  });
  const urls = countingImageUrls();
  const view = render(
    <WorkstationView
      vmId="vm-1"
      employee="Ada Lovelace"
      canDelete={options.canDelete ?? true}
      services={testServices(fake.fetch, urls.urls)}
    />,
  );
  const pageQueries = () =>
    fake.calls
      .filter((c) => `${c.method} ${c.path}` === PAGE)
      .map((c) => Object.fromEntries(new URL(c.url).searchParams));
  const previews = () => fake.calls.filter((c) => `${c.method} ${c.path}` === PREVIEW).map((c) => c.body);
  return { ...fake, urls, view, pageQueries, previews };
}

/** Lets every image the page fetched be drawn. */
async function drawImages() {
  await settle();
  for (const img of document.querySelectorAll('img')) fireEvent.load(img);
  await settle();
}

// Found by selector: a query by role and name over a page of 100 tiles is slow in a simulated document.
function pageButton(label: string): HTMLElement {
  const button = document.querySelector<HTMLElement>(`nav button[aria-label="${label}"]`);
  if (!button) throw new Error(`no ${label} button`);
  return button;
}

function tile(id: string): HTMLElement {
  const button = document.querySelector<HTMLElement>(`[data-screenshot-id="${id}"] .vt-shots__frame`);
  if (!button) throw new Error(`no tile ${id}`);
  return button;
}

const heading = () => screen.getByRole('heading', { name: /TASK SCREENSHOTS/ });
const daySections = () => screen.getAllByRole('region').filter((r) => r.classList.contains('vt-shots__day'));

describe('browsing by day', () => {
  it('shows one section per local day in page order with the days’ counts', async () => {
    const samples = [
      ...screenshotRun(2, '2026-12-15T10:00:00Z'),
      ...screenshotRun(3, '2026-12-14T10:00:00Z').map((s, i) => ({ ...s, id: `y${i}` })),
    ];
    const fake = show({ samples });
    await settle();
    expect(daySections().map((s) => within(s).getByRole('heading').textContent)).toEqual([
      longDate('2026-12-15'),
      longDate('2026-12-14'),
    ]);
    expect(daySections().map((s) => s.querySelector('.vt-shots__day-count')?.textContent)).toEqual([
      '2 screenshots',
      '3 screenshots',
    ]);
    expect(heading()).toHaveTextContent('TASK SCREENSHOTS · 5');
    expect(fake.pageQueries()).toEqual([{ page: '1', pageSize: '100' }]);
  });

  it('tells how many of a day this page shows when the day holds more', async () => {
    const samples = screenshotRun(100, '2026-12-15T23:00:00Z');
    show(
      { samples },
      {
        routes: { 'GET /api/vms/vm-1/screenshots/days': () => json(200, [{ date: '2026-12-15', count: 340 }]) },
      },
    );
    await settle();
    expect(daySections()[0]?.querySelector('.vt-shots__day-count')).toHaveTextContent('340 screenshots · 100 shown');
    expect(heading()).toHaveTextContent('· 340');
  });

  it('sends the range once both dates are set, counts its total and offers to delete it', async () => {
    const fake = show({ samples: screenshotRun(3, '2026-12-15T10:00:00Z'), totalOverride: 7 });
    await settle();
    fireEvent.change(screen.getByLabelText('From'), { target: { value: '2026-12-14' } });
    await settle();
    // From alone: no range, the days' sum, and nothing to delete by range.
    expect(fake.pageQueries().at(-1)).toEqual({ page: '1', pageSize: '100' });
    expect(heading()).toHaveTextContent('· 3');
    expect(screen.queryByRole('button', { name: 'Delete this range' })).toBeNull();
    expect(screen.getByLabelText('To')).toHaveAttribute('min', '2026-12-14');

    fireEvent.change(screen.getByLabelText('To'), { target: { value: '2026-12-15' } });
    await settle();
    expect(fake.pageQueries().at(-1)).toEqual({
      page: '1',
      pageSize: '100',
      fromUtc: '2026-12-14T00:00:00.000Z',
      toUtc: '2026-12-16T00:00:00.000Z',
    });
    expect(heading()).toHaveTextContent('· 7');
    await userEvent.click(screen.getByRole('button', { name: 'Delete this range' }));
    await settle();
    expect(fake.previews()).toEqual([
      {
        vmId: 'vm-1',
        fromUtc: '2026-12-14T00:00:00.000Z',
        toUtc: '2026-12-16T00:00:00.000Z',
        scope: `${longDate('2026-12-14')} – ${longDate('2026-12-15')}`,
      },
    ]);

    await userEvent.click(screen.getByRole('button', { name: 'Clear' }));
    await settle();
    expect(screen.getByLabelText('From')).toHaveValue('');
    expect(screen.queryByRole('button', { name: 'Clear' })).toBeNull();
  });

  it('goes back to page 1 when the range changes', async () => {
    const fake = show({ samples: screenshotRun(250, '2026-12-15T23:00:00Z') });
    await settle();
    fireEvent.click(pageButton('Page 3'));
    await settle();
    expect(fake.pageQueries().at(-1)?.['page']).toBe('3');
    fireEvent.change(screen.getByLabelText('To'), { target: { value: '2026-12-15' } });
    await settle();
    expect(fake.pageQueries().at(-1)?.['page']).toBe('1');
  });

  it.each([
    [
      'without a range',
      false,
      'No screenshots yet',
      'Screenshots appear here once the agent captures them (enable activity screenshots in Policies).',
    ],
    ['with a range', true, 'No screenshots in this date range', 'Choose different dates or clear the filter.'],
  ])('says so when there are none %s', async (_name, ranged, title, line) => {
    show({ samples: [] });
    await settle();
    if (ranged) {
      fireEvent.change(screen.getByLabelText('From'), { target: { value: '2026-12-01' } });
      fireEvent.change(screen.getByLabelText('To'), { target: { value: '2026-12-02' } });
      await settle();
    }
    expect(screen.getByText(title)).toBeInTheDocument();
    expect(screen.getByText(line)).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Delete all for employee' })).toBeNull();
  });

  it('shows a failed load in place of the content and retries on Refresh', async () => {
    const service: FakeScreenshotService = {
      samples: screenshotRun(2, '2026-12-15T10:00:00Z'),
      pageFailure: { status: 500 },
    };
    const fake = show(service);
    await settle();
    expect(screen.getByRole('alert')).toHaveTextContent('Failed to load screenshots.');
    expect(screen.getByLabelText('From')).toBeEnabled();
    delete service.pageFailure;
    await userEvent.click(screen.getByRole('button', { name: 'Refresh' }));
    await settle();
    expect(screen.queryByRole('alert')).toBeNull();
    expect(daySections()).toHaveLength(1);
    expect(fake.pageQueries()).toHaveLength(2);
  });

  it('shows the service’s message when it gives one', async () => {
    show({ samples: [], pageFailure: { status: 403, message: 'Not yours to see.' } });
    await settle();
    expect(screen.getByRole('alert')).toHaveTextContent('Not yours to see.');
  });
});

describe('paging back after deletions', () => {
  it('moves to the new last page when the shown page came back empty', async () => {
    const service: FakeScreenshotService = { samples: screenshotRun(201, '2026-12-15T23:00:00Z') };
    const fake = show(service);
    await settle();
    fireEvent.click(pageButton('Page 3'));
    await settle();
    service.samples = service.samples.slice(0, 200);
    await userEvent.click(screen.getByRole('button', { name: 'Refresh' }));
    await settle();
    expect(fake.pageQueries().map((q) => q['page'])).toEqual(['1', '3', '3', '2']);
    expect(screen.getAllByText(/101–200 of 200 screenshots/)[0]).toBeInTheDocument();
  });

  it('does not go round again when the service keeps answering empty pages within its total', async () => {
    const service: FakeScreenshotService = { samples: screenshotRun(250, '2026-12-15T23:00:00Z') };
    const fake = show(service);
    await settle();
    fireEvent.click(pageButton('Page 3'));
    await settle();
    service.samples = [];
    service.totalOverride = 250;
    await userEvent.click(screen.getByRole('button', { name: 'Refresh' }));
    await settle();
    await settle();
    expect(fake.pageQueries().map((q) => q['page'])).toEqual(['1', '3', '3']);
  });
});

describe('images', () => {
  it('fetches each shown image, shows "Unavailable" for one that fails, and releases every URL when the view goes', async () => {
    const samples = screenshotRun(4, '2026-12-15T10:00:00Z');
    samples[1] = { ...(samples[1] as (typeof samples)[number]), screenshotRef: null };
    const fake = show({ samples, failingImages: new Set(['ref-3']) });
    await drawImages();
    expect(fake.images.sort()).toEqual(['ref-1', 'ref-3', 'ref-4']);
    expect(screen.getAllByText('Unavailable')).toHaveLength(2);
    expect(fake.urls.live.size).toBe(2);
    fake.view.unmount();
    expect(fake.urls.live.size).toBe(0);
    expect(fake.urls.made()).toBe(2);
  });

  it('releases the URLs of a page when another page is shown', async () => {
    const fake = show({ samples: screenshotRun(150, '2026-12-15T23:00:00Z') });
    await drawImages();
    expect(fake.urls.live.size).toBe(100);
    fireEvent.click(pageButton('Page 2'));
    await drawImages();
    expect(fake.urls.live.size).toBe(50);
    expect(fake.urls.made()).toBe(150);
  });

  it('treats bytes the browser cannot draw as unavailable, and such a tile does not open', async () => {
    show({ samples: screenshotRun(1, '2026-12-15T10:00:00Z') });
    await settle();
    const img = document.querySelector('img') as HTMLImageElement;
    fireEvent.error(img);
    await settle();
    expect(screen.getByText('Unavailable')).toBeInTheDocument();
    await userEvent.click(tile('s1'));
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});

describe('the viewer', () => {
  const samples = screenshotRun(250, '2026-12-15T23:00:00Z').map((s, i) =>
    i === 99 ? { ...s, windowTitle: 'Budget.xlsx', url: 'https://example.test/a' } : s,
  );
  const viewer = () => screen.getByRole('dialog', { name: 'Screenshot viewer' });

  it('steps across page boundaries with the arrow keys in both directions', async () => {
    const fake = show({ samples });
    await drawImages();
    // The 100th screenshot of page 1.
    await userEvent.click(tile('s100'));
    expect(within(viewer()).getByRole('heading')).toHaveTextContent('App 100');
    expect(viewer()).toHaveTextContent('Budget.xlsx · 100 of 250');
    expect(viewer()).toHaveTextContent('https://example.test/a');

    await userEvent.keyboard('{ArrowRight}');
    await settle();
    expect(fake.pageQueries().at(-1)?.['page']).toBe('2');
    expect(within(viewer()).getByRole('heading')).toHaveTextContent('App 101');
    expect(viewer()).toHaveTextContent('101 of 250');

    await userEvent.keyboard('{ArrowLeft}');
    await settle();
    expect(fake.pageQueries().at(-1)?.['page']).toBe('1');
    expect(within(viewer()).getByRole('heading')).toHaveTextContent('App 100');

    await userEvent.keyboard('{ArrowLeft}');
    expect(within(viewer()).getByRole('heading')).toHaveTextContent('App 99');
    expect(viewer()).toHaveTextContent('99 of 250');
    await userEvent.keyboard('{Escape}');
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('disables the steps at the very first and very last screenshot', async () => {
    show({ samples });
    await drawImages();
    await userEvent.click(tile('s1'));
    expect(screen.getByRole('button', { name: 'Previous screenshot' })).toBeDisabled();
    expect(screen.getByRole('button', { name: 'Next screenshot' })).toBeEnabled();
    await userEvent.keyboard('{ArrowLeft}');
    expect(within(viewer()).getByRole('heading')).toHaveTextContent('App 1');

    await userEvent.click(screen.getByRole('button', { name: 'Close' }));
    fireEvent.click(pageButton('Page 3'));
    await drawImages();
    await userEvent.click(tile('s250'));
    expect(screen.getByRole('button', { name: 'Next screenshot' })).toBeDisabled();
    expect(screen.getByRole('button', { name: 'Previous screenshot' })).toBeEnabled();
  });

  it('releases its own image URL when it closes', async () => {
    const fake = show({ samples: screenshotRun(3, '2026-12-15T10:00:00Z') });
    await drawImages();
    await userEvent.click(tile('s2'));
    await settle();
    expect(fake.urls.live.size).toBe(4);
    await userEvent.click(screen.getByRole('button', { name: 'Close' }));
    expect(fake.urls.live.size).toBe(3);
  });
});

describe('deleting', () => {
  it('deletes one screenshot from the viewer after confirming, then reports and reloads', async () => {
    const service: FakeScreenshotService = {
      samples: [
        screenshotSample(1, '2026-12-15T10:00:00Z', { taskLabel: 'Quarterly report' }),
        screenshotSample(2, '2026-12-15T09:00:00Z'),
      ],
    };
    const fake = show(service, {
      routes: {
        'DELETE /api/vms/vm-1/screenshots/s1': () => {
          service.samples = service.samples.slice(1);
          return new Response(null, { status: 204 });
        },
      },
    });
    await drawImages();
    await userEvent.click(screen.getByRole('button', { name: /^Quarterly report, / }));
    await userEvent.click(screen.getByRole('button', { name: 'Delete this screenshot' }));
    const dialog = screen.getByRole('dialog', { name: 'Delete screenshot' });
    expect(within(dialog).getByText('Employee').nextSibling).toHaveTextContent('Ada Lovelace');
    expect(within(dialog).getByText('Application').nextSibling).toHaveTextContent('Quarterly report');
    expect(dialog).toHaveTextContent(DELETE_ONE_EXPLANATION);
    await userEvent.click(within(dialog).getByRole('button', { name: 'Delete screenshot' }));
    await settle();
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(screen.getByText(SCREENSHOT_DELETED)).toBeInTheDocument();
    expect(fake.pageQueries()).toHaveLength(2);
    expect(screen.queryByRole('button', { name: /^Quarterly report, / })).toBeNull();
  });

  it('keeps a failed deletion inside the dialog', async () => {
    show(
      { samples: screenshotRun(1, '2026-12-15T10:00:00Z') },
      { routes: { 'DELETE /api/vms/vm-1/screenshots/s1': () => json(500, {}) } },
    );
    await settle();
    await userEvent.click(screen.getByRole('button', { name: /^Delete screenshot from / }));
    const dialog = screen.getByRole('dialog', { name: 'Delete screenshot' });
    expect(within(dialog).getByText('Application').nextSibling).toHaveTextContent('App 1');
    await userEvent.click(within(dialog).getByRole('button', { name: 'Delete screenshot' }));
    await settle();
    expect(within(dialog).getByRole('alert')).toHaveTextContent('Failed to delete the screenshot.');
  });

  it('counts what each bulk control covers, and says so when that is nothing', async () => {
    const fake = show({ samples: screenshotRun(3, '2026-12-15T10:00:00Z') });
    await settle();
    await userEvent.click(screen.getByRole('button', { name: 'Delete all for employee' }));
    await settle();
    expect(screen.getByText('There are no screenshots to delete there.')).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: 'Delete all from this day' }));
    await settle();
    await userEvent.click(screen.getAllByRole('checkbox', { name: /^Select screenshot from / })[1] as HTMLElement);
    await userEvent.click(screen.getByRole('button', { name: 'Delete selected' }));
    await settle();
    expect(fake.previews()).toEqual([
      { vmId: 'vm-1', scope: 'all screenshots for Ada Lovelace' },
      {
        vmId: 'vm-1',
        fromUtc: '2026-12-15T00:00:00.000Z',
        toUtc: '2026-12-16T00:00:00.000Z',
        scope: longDate('2026-12-15'),
      },
      { vmId: 'vm-1', ids: ['s2'], scope: '1 selected' },
    ]);
    expect(screen.queryByRole('dialog')).toBeNull();
    // Each count that found nothing reloaded the view.
    expect(fake.pageQueries()).toHaveLength(4);
  });

  it.each([
    [24, null],
    [25, '25'],
  ])(
    'deletes a selection counted at %i, asking to type %j, then reports, empties the selection and reloads',
    async (count, word) => {
      const fake = show(
        { samples: screenshotRun(30, '2026-12-15T10:00:00Z') },
        {
          routes: {
            [PREVIEW]: () => json(200, { count, bytes: 3 * 1024 * 1024, bytesEstimated: true, asOfUtc: AS_OF }),
            [BULK]: () => json(200, { outcome: 'Deleted', count, bytes: 3 * 1024 * 1024 }),
          },
        },
      );
      await settle();
      await userEvent.click(screen.getByRole('checkbox', { name: 'Select all screenshots on this page' }));
      await userEvent.click(screen.getByRole('button', { name: 'Delete selected' }));
      await settle();
      const dialog = screen.getByRole('dialog', { name: 'Delete 30 selected screenshots' });
      expect(
        [...dialog.querySelectorAll('dt')].map((dt) => `${dt.textContent}: ${dt.nextSibling?.textContent}`),
      ).toEqual(['Scope: 30 selected', 'Employee: Ada Lovelace', `Screenshots: ${count}`, 'Storage freed: ≈ 3.0 MB']);
      const confirm = within(dialog).getByRole('button', { name: `Delete ${count} screenshots` });
      if (word === null) {
        expect(within(dialog).queryByRole('textbox')).toBeNull();
      } else {
        expect(confirm).toBeDisabled();
        await userEvent.type(within(dialog).getByRole('textbox', { name: `Type ${word} to confirm` }), word);
      }
      await userEvent.click(confirm);
      await settle();
      expect(screen.queryByRole('dialog')).toBeNull();
      expect(screen.getByText(`Deleted ${count} screenshots · 3.0 MB freed.`)).toBeInTheDocument();
      expect(screen.queryByRole('region', { name: 'Selection' })).toBeNull();
      const sent = fake.calls.filter((c) => `${c.method} ${c.path}` === BULK).map((c) => c.body);
      expect(sent).toEqual([
        {
          vmId: 'vm-1',
          ids: screenshotRun(30, '2026-12-15T10:00:00Z').map((s) => s.id),
          scope: '30 selected',
          asOfUtc: AS_OF,
          expectedCount: count,
        },
      ]);
      expect(fake.pageQueries()).toHaveLength(2);
    },
  );

  it('follows a deletion queued in the background to its end', async () => {
    const fake = show(
      { samples: screenshotRun(3, '2026-12-15T10:00:00Z') },
      {
        routes: {
          [PREVIEW]: () => json(200, { count: 450, bytes: 9 * 1024 * 1024, bytesEstimated: false, asOfUtc: AS_OF }),
          [BULK]: () => json(200, { outcome: 'Queued', jobId: 'job-7' }),
          'GET /api/data-retention/jobs/job-7': () =>
            json(200, {
              status: 'Failed',
              processedItems: 120,
              totalItems: 450,
              bytesFreed: 1024,
              scopeLabel: 'x',
              error: null,
            }),
        },
      },
    );
    await settle();
    await userEvent.click(screen.getByRole('button', { name: 'Delete all for employee' }));
    await settle();
    const dialog = screen.getByRole('dialog', { name: 'Delete all screenshots for Ada Lovelace' });
    expect(dialog).toHaveTextContent('This many are deleted in the background with progress shown here.');
    await userEvent.type(within(dialog).getByRole('textbox'), '450');
    await userEvent.click(within(dialog).getByRole('button', { name: 'Delete 450 screenshots' }));
    await settle();
    await settle();
    expect(screen.getByRole('alert')).toHaveTextContent(
      'The background deletion stopped after 120 screenshots: unknown error. You can run it again.',
    );
    expect(fake.pageQueries()).toHaveLength(2);
  });

  it.each([
    ['the service’s message', () => json(503, { message: 'Storage is busy.' }), 'Storage is busy.'],
    ['the counting call’s own text', () => new Response('', { status: 500 }), 'Failed to count what would be deleted.'],
  ])('turns a failed count into an error notice with %s', async (_name, answer, text) => {
    show({ samples: screenshotRun(3, '2026-12-15T10:00:00Z') }, { routes: { [PREVIEW]: answer } });
    await settle();
    await userEvent.click(screen.getByRole('button', { name: 'Delete all for employee' }));
    await settle();
    expect(screen.getByRole('alert')).toHaveTextContent(text);
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('shows no selection or deletion control without the capability', async () => {
    show({ samples: screenshotRun(3, '2026-12-15T10:00:00Z') }, { canDelete: false });
    await drawImages();
    expect(screen.queryAllByRole('checkbox')).toEqual([]);
    for (const name of [/Delete/]) expect(screen.queryAllByRole('button', { name })).toEqual([]);
    await userEvent.click(tile('s1'));
    expect(within(screen.getByRole('dialog')).queryByRole('button', { name: 'Delete this screenshot' })).toBeNull();
  });
});

describe('the selection', () => {
  it('selects by tile, day and page, and keeps only what the next page still shows', async () => {
    const samples = [
      ...screenshotRun(60, '2026-12-15T23:00:00Z'),
      ...screenshotRun(60, '2026-12-14T23:00:00Z').map((s, i) => ({ ...s, id: `y${i}` })),
    ];
    show({ samples });
    await settle();
    const all = () => screen.getByRole('checkbox', { name: 'Select all screenshots on this page' }) as HTMLInputElement;
    const day = (date: string) =>
      screen.getByRole('checkbox', { name: `Select screenshots shown from ${longDate(date)}` }) as HTMLInputElement;

    await userEvent.click(day('2026-12-14'));
    expect(day('2026-12-14').checked).toBe(true);
    expect(all().indeterminate).toBe(true);
    expect(screen.getByRole('region', { name: 'Selection' })).toHaveTextContent('40 screenshots selected');

    await userEvent.click(all());
    expect(all().checked).toBe(true);
    expect(screen.getByRole('region', { name: 'Selection' })).toHaveTextContent('100 screenshots selected');
    const tiles = screen.getAllByRole('checkbox', { name: /^Select screenshot from / });
    await userEvent.click(tiles[0] as HTMLElement);
    expect(day('2026-12-15').indeterminate).toBe(true);
    expect(tiles[0]?.closest('li')).not.toHaveClass('vt-shots__tile--selected');
    expect(tiles[1]?.closest('li')).toHaveClass('vt-shots__tile--selected');

    fireEvent.click(pageButton('Page 2'));
    await settle();
    expect(screen.queryByRole('region', { name: 'Selection' })).toBeNull();
  });
});

describe('late answers', () => {
  it('drops a page that arrives after the range changed', async () => {
    let release = (): void => undefined;
    const early = screenshotRun(2, '2026-12-10T10:00:00Z');
    const ranged = [screenshotSample(9, '2026-12-15T10:00:00Z')];
    show(
      { samples: [] },
      {
        routes: {
          [PAGE]: (call) => {
            if (new URL(call.url).searchParams.has('fromUtc')) return json(200, { items: ranged, totalCount: 1 });
            return new Promise<Response>((resolve) => {
              release = () => resolve(json(200, { items: early, totalCount: 2 }));
            });
          },
        },
      },
    );
    await settle();
    fireEvent.change(screen.getByLabelText('From'), { target: { value: '2026-12-15' } });
    fireEvent.change(screen.getByLabelText('To'), { target: { value: '2026-12-15' } });
    await settle();
    release();
    await settle();
    expect(screen.getAllByRole('button', { name: /^App \d+, / }).map((b) => b.getAttribute('aria-label'))).toEqual([
      expect.stringMatching(/^App 9, /),
    ]);
  });
});
