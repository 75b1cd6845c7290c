import '@testing-library/jest-dom/vitest';
import { cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { createApiClient } from '../../core/api-client';
import { ApiError } from '../../core/api-error';
import { json, routedFetch, type Route } from '../../core/testing/fake-fetch';
import { settle } from '../../core/testing/settle';
import type { ServiceMachineRecord } from '../../console/workstations/workstation';
import { ActivitySamplesTab, type MachineLoader } from './activity-samples-tab';

afterEach(() => {
  vi.restoreAllMocks();
});

const MACHINES = [
  { id: 'vm-1', name: 'ENG-WS-01', employeeName: 'Ada Lovelace', vmCode: 'ENG-1001' },
  { id: 'vm-2', name: 'KIOSK-02', employeeName: '', vmCode: 'OPS-1002' },
] as ServiceMachineRecord[];

function sample(n: number, over: Record<string, unknown> = {}) {
  return {
    id: `s-${n}`,
    capturedUtc: '2026-12-15T09:00:00Z',
    applicationName: 'Google Chrome',
    windowTitle: 'Pull request',
    url: null,
    taskLabel: null,
    category: 'Productive',
    durationSeconds: 252,
    screenshotRef: null,
    ...over,
  };
}

function show(routes: Record<string, Route | Route[]>, loadMachines: MachineLoader = () => Promise.resolve(MACHINES)) {
  const fake = routedFetch(routes);
  render(
    <ActivitySamplesTab
      client={createApiClient({ origin: 'http://service', fetch: fake.fetch })}
      loadMachines={loadMachines}
    />,
  );
  return fake;
}

const asked = (fake: ReturnType<typeof routedFetch>) =>
  fake.calls.filter((c) => c.path === '/api/activity').map((c) => Object.fromEntries(new URL(c.url).searchParams));

describe('the activity samples tab', () => {
  it('selects the first machine, lists its samples and keeps other addresses from becoming links', async () => {
    const fake = show({
      'GET /api/activity': () =>
        json(200, {
          totalCount: 4,
          items: [
            sample(1, { url: 'https://github.com/varnel/agent/pull/482', taskLabel: 'Code review' }),
            sample(2, { url: 'file:///C:/Users/Public/report.pdf', category: 'Unknown' }),
            sample(3, { url: 'javascript:void(0)', windowTitle: null }),
            sample(4, { windowTitle: null, durationSeconds: 37 }),
          ],
        }),
    });
    await settle();
    expect(
      within(screen.getByRole('combobox', { name: 'Machine' }))
        .getAllByRole('option')
        .map((o) => o.textContent),
    ).toEqual(['ENG-WS-01 (Ada Lovelace)', 'KIOSK-02 (OPS-1002)']);
    expect(asked(fake)).toEqual([{ vmId: 'vm-1', page: '1', pageSize: '25' }]);
    expect(screen.getAllByRole('columnheader').map((h) => h.textContent)).toEqual([
      'TIME',
      'APPLICATION',
      'WINDOW / URL',
      'TASK',
      'CATEGORY',
      'DURATION',
      'Task screenshot',
    ]);
    const links = screen.getAllByRole('link');
    expect(links).toHaveLength(1);
    expect(links[0]).toHaveAttribute('href', 'https://github.com/varnel/agent/pull/482');
    expect(links[0]).toHaveAttribute('target', '_blank');
    expect(links[0]?.getAttribute('rel')).toContain('noopener');
    for (const address of ['file:///C:/Users/Public/report.pdf', 'javascript:void(0)'])
      expect(screen.getByText(address)).toHaveAttribute('title', address);
    const rows = screen.getAllByRole('row').slice(1);
    expect(within(rows[0]!).getByText('Code review')).toBeInTheDocument();
    expect(within(rows[0]!).getByText('4m 12s')).toBeInTheDocument();
    expect(within(rows[3]!).getAllByText('—')).toHaveLength(2);
    expect(within(rows[3]!).getByText('37s')).toBeInTheDocument();
  });

  it('returns to page 1 when the category changes on page 3', async () => {
    const fake = show({ 'GET /api/activity': () => json(200, { totalCount: 80, items: [sample(1)] }) });
    await settle();
    expect(screen.getByText('1–25 of 80')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Next page' }));
    await settle();
    fireEvent.click(screen.getByRole('button', { name: 'Next page' }));
    await settle();
    expect(screen.getByText('51–75 of 80')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Unproductive' }));
    await settle();
    expect(asked(fake).map((q) => [q.page, q.category])).toEqual([
      ['1', undefined],
      ['2', undefined],
      ['3', undefined],
      ['1', 'Unproductive'],
    ]);
    expect(screen.getByRole('button', { name: 'Unproductive' })).toHaveAttribute('aria-pressed', 'true');
  });

  it('shows the empty state, and a machine list failure in the red line', async () => {
    show({ 'GET /api/activity': () => json(200, { totalCount: 0, items: [] }) });
    await settle();
    expect(screen.getByText('No activity recorded for this machine yet')).toBeInTheDocument();
    cleanup();
    show({}, () => Promise.reject(new ApiError('Failed to load virtual machines.', 500)));
    await settle();
    expect(screen.getByRole('alert')).toHaveTextContent('Failed to load virtual machines.');
  });

  it('fetches the task screenshot through the client and releases its address when the viewer closes', async () => {
    const made = vi.spyOn(URL, 'createObjectURL').mockReturnValue('blob:shot-1');
    const revoked = vi.spyOn(URL, 'revokeObjectURL').mockImplementation(() => undefined);
    const fake = show({
      'GET /api/activity': () =>
        json(200, { totalCount: 1, items: [sample(1, { screenshotRef: 'shot 1', taskLabel: 'Code review' })] }),
      'GET /api/activity/screenshots/shot%201': () =>
        new Response(new Uint8Array([0xff, 0xd8]), { headers: { 'Content-Type': 'image/jpeg' } }),
    });
    await settle();
    fireEvent.click(screen.getByRole('button', { name: 'View task screenshot' }));
    await settle();
    expect(fake.count('GET /api/activity/screenshots/shot%201')).toBe(1);
    const viewer = screen.getByRole('dialog', { name: 'Code review' });
    expect(within(viewer).getByRole('img')).toHaveAttribute('src', 'blob:shot-1');
    expect(made).toHaveBeenCalledTimes(1);
    expect(revoked).not.toHaveBeenCalled();
    fireEvent.click(within(viewer).getByRole('button', { name: 'Close' }));
    await settle();
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(revoked).toHaveBeenCalledWith('blob:shot-1');
  });

  it('shows a screenshot failure in the red line', async () => {
    show({
      'GET /api/activity': () => json(200, { totalCount: 1, items: [sample(1, { screenshotRef: 'gone' })] }),
      'GET /api/activity/screenshots/gone': () => json(404, {}),
    });
    await settle();
    fireEvent.click(screen.getByRole('button', { name: 'View task screenshot' }));
    await settle();
    expect(screen.getByRole('alert')).toHaveTextContent('Failed to load the screenshot.');
  });
});
