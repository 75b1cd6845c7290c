import '@testing-library/jest-dom/vitest';
import { fireEvent, render, screen, within } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { createApiClient } from '../../core/api-client';
import { json, routedFetch, type Route } from '../../core/testing/fake-fetch';
import { settle } from '../../core/testing/settle';
import { MachineReportTab } from './machine-report-tab';

// Late evening west of Greenwich is already the next day in UTC.
const NOW = new Date('2026-12-16T23:30:00.000Z');

function report(over: Record<string, unknown> = {}) {
  return {
    model: 'template',
    narrative: 'Ada tracked 7h 30m.',
    totalSeconds: 27_000,
    productiveSeconds: 18_000,
    neutralSeconds: 6_750,
    unproductiveSeconds: 2_250,
    breakCount: 1,
    breakSeconds: 2_700,
    topApps: [{ name: 'Visual Studio Code', seconds: 10_800 }],
    topSites: [],
    taskHighlights: ['Code review'],
    generatedUtc: '2026-12-16T18:00:00Z',
    ...over,
  };
}

function show(routes: Record<string, Route | Route[]>) {
  const fake = routedFetch(routes);
  render(
    <MachineReportTab
      machineId="vm-1"
      client={createApiClient({ origin: 'http://service', fetch: fake.fetch })}
      now={() => NOW}
    />,
  );
  return fake;
}

describe('the report tab', () => {
  it('starts on the UTC day, treats 404 as no report, and generates then offers to regenerate', async () => {
    const fake = show({
      'GET /api/vms/vm-1/reports/2026-12-16': () =>
        json(404, { message: 'No report has been generated for this day.' }),
      'POST /api/vms/vm-1/reports/generate': () => json(200, report()),
    });
    await settle();
    const day = screen.getByLabelText('DAY');
    expect(day).toHaveValue('2026-12-16');
    expect(day).toHaveAttribute('max', '2026-12-16');
    expect(screen.queryByRole('alert')).toBeNull();
    expect(screen.getByText('No report for this day yet')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Generate report' }));
    expect(screen.getByRole('button', { name: 'Generating…' })).toBeDisabled();
    await settle();
    expect(fake.calls.at(-1)?.body).toEqual({ date: '2026-12-16' });
    expect(screen.getByRole('button', { name: 'Regenerate' })).toBeEnabled();
    expect(screen.getByText('Template')).toHaveAttribute('title', 'Deterministic summary (no Claude key configured)');
    expect(screen.getByText('PRODUCTIVITY · 7h 30m tracked')).toBeInTheDocument();
    expect(screen.getByText('1 break · 45m')).toBeInTheDocument();
    expect(screen.getByText('67% productive')).toBeInTheDocument();
    expect(screen.getByText('25% neutral')).toBeInTheDocument();
    expect(screen.getByText('8% unproductive')).toBeInTheDocument();
    expect(within(screen.getByRole('region', { name: 'TOP WEBSITES' })).getByText('—')).toBeInTheDocument();
    expect(within(screen.getByRole('region', { name: 'TOP APPLICATIONS' })).getByText('3h')).toBeInTheDocument();
    expect(within(screen.getByRole('region', { name: 'Tasks observed' })).getByText('Code review')).toBeInTheDocument();
  });

  it('names another model, shows no break text without breaks, and loads a chosen earlier day', async () => {
    const fake = show({
      'GET /api/vms/vm-1/reports/2026-12-16': () =>
        json(200, report({ model: 'claude-x', breakCount: 0, breakSeconds: 0 })),
      'GET /api/vms/vm-1/reports/2026-12-10': () => json(500, {}),
    });
    await settle();
    expect(screen.getByText('claude-x')).toHaveAttribute('title', 'Written by claude-x');
    expect(screen.queryByText(/break/)).toBeNull();
    fireEvent.change(screen.getByLabelText('DAY'), { target: { value: '2026-12-17' } });
    await settle();
    expect(fake.calls.map((c) => c.path)).toEqual(['/api/vms/vm-1/reports/2026-12-16']);
    fireEvent.change(screen.getByLabelText('DAY'), { target: { value: '2026-12-10' } });
    await settle();
    expect(screen.getByRole('alert')).toHaveTextContent('Failed to load the report.');
  });
});
