import '@testing-library/jest-dom/vitest';
import { render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { createApiClient } from '../../core/api-client';
import { createCapabilityCache } from '../../core/capabilities';
import { json, routedFetch, type Route } from '../../core/testing/fake-fetch';
import type { RetentionOverview } from './api';
import { overview, policy } from './retention-fixtures';
import { PolicyEditor } from './policy-editor';
import { RetentionBadge, RetentionBadgeWithDialog } from './retention-badge';
import { RetentionPanel, VIEW_ONLY_TEXT } from './retention-panel';
import { useRetentionOverview, type RetentionOverviewState } from './use-retention-overview';

function clientFor(routes: Record<string, Route | Route[]>) {
  const fake = routedFetch(routes);
  return { client: createApiClient({ origin: 'http://service', fetch: fake.fetch }), ...fake };
}

function editor(current: RetentionOverview, canManage = true, routes: Record<string, Route | Route[]> = {}) {
  const service = clientFor(routes);
  const onSaved = vi.fn();
  render(
    <PolicyEditor
      kind="screenshots"
      overview={current}
      canManage={canManage}
      onSaved={onSaved}
      client={service.client}
    />,
  );
  return { ...service, onSaved, section: screen.getByRole('region', { name: 'screenshots retention' }) };
}

const periodChoice = () => screen.getByRole('combobox', { name: 'screenshots retention period' }) as HTMLSelectElement;
const saveButton = () => screen.getByRole('button', { name: 'Save policy' });

describe('the policy editor', () => {
  it.each([
    [144, '6 days', null, null],
    [24, '24 hours', null, null],
    [100, 'Custom…', '100', 'hours'],
    [96, 'Custom…', '4', 'days'],
  ] as const)('a policy of %i hours shows "%s"', (hours, shown, number, unit) => {
    editor(overview({ screenshots: policy({ hours, enabled: true }) }));
    expect(periodChoice().selectedOptions[0]?.textContent).toBe(shown);
    const custom = screen.queryByRole('spinbutton', { name: 'Custom period' }) as HTMLInputElement | null;
    expect(custom?.value ?? null).toBe(number);
    const customUnit = screen.queryByRole('combobox', { name: 'Custom unit' }) as HTMLSelectElement | null;
    expect(customUnit?.value ?? null).toBe(unit);
  });

  it('shows the kind, its storage, the switch and what the cleanup does', () => {
    const { section } = editor(overview({ screenshots: policy({ isDefault: true, updatedUtc: null }) }));
    expect(within(section).getByRole('heading', { name: 'Screenshots' })).toBeInTheDocument();
    expect(section).toHaveTextContent('1,500 stored · 300 MB');
    const toggle = within(section).getByRole('switch', { name: 'Auto delete screenshots' });
    expect(toggle).toHaveAttribute('aria-checked', 'false');
    expect(section).toHaveTextContent('Off');
    expect(section).toHaveTextContent('Delete screenshots after');
    expect(section).toHaveTextContent(
      'Using the default policy. No cleanup has run yet. Cleanup runs every 60 minutes',
    );
  });

  it.each([
    ['0 hours', '0', 'hours', false],
    ['3,651 days', '3651', 'days', false],
    ['3,650 days', '3650', 'days', true],
    ['100 hours', '100', 'hours', true],
  ] as const)('a custom period of %s may be saved: %s', async (_name, number, unit, allowed) => {
    editor(overview({ screenshots: policy({ hours: 144 }) }));
    await userEvent.selectOptions(periodChoice(), 'custom');
    const field = screen.getByRole('spinbutton', { name: 'Custom period' });
    await userEvent.clear(field);
    await userEvent.type(field, number);
    await userEvent.selectOptions(screen.getByRole('combobox', { name: 'Custom unit' }), unit);
    expect(saveButton()).toHaveProperty('disabled', !allowed);
  });

  it.each([
    ['an unchanged saved policy cannot be saved again', false, false],
    ['an unchanged default policy can be saved, to make it explicit', true, true],
  ] as const)('%s', (_name, isDefault, allowed) => {
    editor(overview({ screenshots: policy({ hours: 168, enabled: true, isDefault }) }));
    expect(saveButton()).toHaveProperty('disabled', !allowed);
  });

  it('asks before saving a policy that deletes saved files at once, then saves with confirmation', async () => {
    const { calls, onSaved, section } = editor(overview(), true, {
      'PUT /api/data-retention/screenshots': [
        () =>
          json(409, {
            impact: { eligibleCount: 1200, eligibleBytes: 2 * 1024 * 1024, bytesEstimated: true },
            message: 'Confirm.',
          }),
        () => json(200, {}),
      ],
    });
    await userEvent.click(within(section).getByRole('switch', { name: 'Auto delete screenshots' }));
    await userEvent.selectOptions(periodChoice(), '24');
    await userEvent.click(saveButton());
    const box = await within(section).findByRole('alert');
    expect(box).toHaveTextContent(
      '1,200 screenshots (about 2.0 MB) are already older than 24 hours. They will be permanently deleted by the next cleanup, within 60 minutes of saving.',
    );
    expect(within(box).getByText('1,200 screenshots').tagName).toBe('STRONG');
    expect(screen.queryByRole('button', { name: 'Save policy' })).toBeNull();
    expect(onSaved).not.toHaveBeenCalled();
    await userEvent.click(within(box).getByRole('button', { name: 'Save and delete 1,200' }));
    await waitFor(() => expect(onSaved).toHaveBeenCalledTimes(1));
    expect(calls.map((c) => c.body)).toEqual([
      { enabled: true, hours: 24, confirmImmediateDeletion: false },
      { enabled: true, hours: 24, confirmImmediateDeletion: true },
    ]);
    expect(screen.getByRole('status')).toHaveTextContent(
      'Saved. Screenshots older than 24 hours are removed from the server once an admin computer has saved them.',
    );
    expect(screen.queryByText(/are already older than/)).toBeNull();
  });

  it('"Keep current policy" hides the question and saves nothing', async () => {
    const { calls, onSaved } = editor(overview({ screenshots: policy({ enabled: true, hours: 720 }) }), true, {
      'PUT /api/data-retention/screenshots': () =>
        json(409, { impact: { eligibleCount: 3, eligibleBytes: 300, bytesEstimated: false }, message: 'Confirm.' }),
    });
    await userEvent.selectOptions(periodChoice(), '48');
    await userEvent.click(saveButton());
    expect(await screen.findByText(/\(300 B\) are already older than 48 hours/)).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: 'Keep current policy' }));
    expect(screen.queryByRole('alert')).toBeNull();
    expect(saveButton()).toBeEnabled();
    expect(calls).toHaveLength(1);
    expect(onSaved).not.toHaveBeenCalled();
  });

  it.each([
    [
      'switched off',
      { 'PUT /api/data-retention/screenshots': () => json(200, {}) },
      'status',
      'Saved. Automatic deletion of screenshots is off.',
    ],
    [
      'refused',
      { 'PUT /api/data-retention/screenshots': () => json(500, { message: 'Disk full.' }) },
      'alert',
      'Disk full.',
    ],
  ] as const)('a save %s shows its notice', async (_name, routes, role, text) => {
    editor(overview({ screenshots: policy({ enabled: true, hours: 144 }) }), true, routes);
    await userEvent.click(screen.getByRole('switch', { name: 'Auto delete screenshots' }));
    await userEvent.click(saveButton());
    expect(await screen.findByRole(role)).toHaveTextContent(text);
  });

  it('without the capability every control is disabled and there is no save button', () => {
    const { section } = editor(overview({ screenshots: policy({ hours: 100 }) }), false);
    for (const control of [
      within(section).getByRole('switch'),
      periodChoice(),
      within(section).getByRole('spinbutton', { name: 'Custom period' }),
      within(section).getByRole('combobox', { name: 'Custom unit' }),
    ])
      expect(control).toBeDisabled();
    expect(screen.queryByRole('button', { name: 'Save policy' })).toBeNull();
  });
});

describe('the retention panel', () => {
  const granted = (ids: string[]) => createCapabilityCache(async () => ids);

  it.each([
    [['ManageDataRetention'], false],
    [[], true],
  ] as const)('with %j the view-only line shows: %s', async (ids, shown) => {
    const { client } = clientFor({ 'GET /api/data-retention': () => json(200, overview()) });
    render(<RetentionPanel kinds={['screenshots', 'recordings']} client={client} capabilities={granted([...ids])} />);
    const sections = await screen.findAllByRole('region');
    expect(sections.map((s) => s.getAttribute('aria-label'))).toEqual([
      'recordings retention',
      'screenshots retention',
    ]);
    await waitFor(() => expect(screen.queryByText(VIEW_ONLY_TEXT) !== null).toBe(shown));
  });

  it.each([
    [0, 0, null],
    [4, 0, '4 stored file(s) (400 B) are queued for removal.'],
    [4, 2, '4 stored file(s) (400 B) are queued for removal; 2 failed and will be retried automatically.'],
  ] as const)('%i queued removals, %i failing', async (pending, failing, line) => {
    const answer = overview({
      pendingStorageDeletions: pending,
      pendingStorageBytes: 400,
      failingStorageDeletions: failing,
    });
    const { client } = clientFor({ 'GET /api/data-retention': () => json(200, answer) });
    const { container } = render(<RetentionPanel kinds={['screenshots']} client={client} capabilities={granted([])} />);
    await screen.findByRole('region');
    const queued = container.querySelector('.vt-retention__queued');
    expect(queued?.textContent ?? null).toBe(line);
    expect(container.querySelector('.vt-retention__failing') !== null).toBe(failing > 0);
  });

  it('a failed load shows its error as an alert', async () => {
    const { client } = clientFor({
      'GET /api/data-retention': () => json(503, { message: 'Retention is unavailable.' }),
    });
    render(<RetentionPanel kinds={['screenshots']} client={client} capabilities={granted([])} />);
    expect(await screen.findByRole('alert')).toHaveTextContent('Retention is unavailable.');
    expect(screen.queryByRole('region')).toBeNull();
  });
});

describe('the retention badge', () => {
  it.each([
    ['before the overview', null, 'Retention…', false],
    ['off', overview(), 'Auto delete off · 300 MB', false],
    ['on', overview({ screenshots: policy({ enabled: true, hours: 144 }) }), 'Auto delete after 6 days · 300 MB', true],
  ] as const)('%s', (_name, current, text, tinted) => {
    const { container } = render(<RetentionBadge kind="screenshots" overview={current} />);
    const pill = container.firstElementChild as HTMLElement;
    expect(pill.textContent).toBe(text);
    expect(pill.classList.contains('vt-retention-badge--on')).toBe(tinted);
    expect(screen.queryByRole('button')).toBeNull();
  });

  it('opens the retention dialog for its kind and reloads the page’s overview when it closes', async () => {
    const { client } = clientFor({ 'GET /api/data-retention': () => json(200, overview()) });
    const retention: RetentionOverviewState = { overview: overview(), error: null, loading: false, reload: vi.fn() };
    render(
      <RetentionBadgeWithDialog
        kind="recordings"
        retention={retention}
        client={client}
        capabilities={createCapabilityCache(async () => [])}
      />,
    );
    await userEvent.click(screen.getByRole('button', { name: /Auto delete off/ }));
    expect(screen.getByRole('button', { name: /Auto delete off/ })).toHaveAttribute('title', 'Manage retention');
    const dialog = await screen.findByRole('dialog', { name: 'Storage & retention' });
    expect(await within(dialog).findByRole('region', { name: 'recordings retention' })).toBeInTheDocument();
    expect(within(dialog).queryByRole('region', { name: 'screenshots retention' })).toBeNull();
    await userEvent.click(within(dialog).getByRole('button', { name: 'Close' }));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(retention.reload).toHaveBeenCalledTimes(1);
  });
});

describe('the overview loader', () => {
  function Loader({ client }: { client: ReturnType<typeof createApiClient> }) {
    const { overview, error, reload } = useRetentionOverview(client);
    return (
      <>
        <output aria-label="Error">{error ?? 'none'}</output>
        <output aria-label="Interval">{overview?.sweepIntervalMinutes ?? 'none'}</output>
        <button type="button" onClick={reload}>
          Reload
        </button>
      </>
    );
  }

  it('loads when made; a failure sets the error and a later success clears it', async () => {
    const { client, count } = clientFor({
      'GET /api/data-retention': [() => Promise.reject(new TypeError('offline')), () => json(200, overview())],
    });
    render(<Loader client={client} />);
    await waitFor(() => expect(screen.getByLabelText('Error')).toHaveTextContent('Failed to load retention settings.'));
    expect(screen.getByLabelText('Interval')).toHaveTextContent('none');
    await userEvent.click(screen.getByRole('button', { name: 'Reload' }));
    await waitFor(() => expect(screen.getByLabelText('Interval')).toHaveTextContent('60'));
    expect(screen.getByLabelText('Error')).toHaveTextContent('none');
    expect(count('GET /api/data-retention')).toBe(2);
  });
});
