import '@testing-library/jest-dom/vitest';
import { fireEvent, render, screen, within } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { createApiClient } from '../../core/api-client';
import { json, routedFetch, type RecordedCall, type Route } from '../../core/testing/fake-fetch';
import { settle } from '../../core/testing/settle';
import { mapWorkstation } from '../../console/workstations/workstation';
import { AnalyticsView } from './analytics-view';

const NOW = new Date('2026-12-16T08:00:00.000Z');

const machines = [
  mapWorkstation({
    id: 'vm-1',
    employeeName: 'Ada Lovelace',
    name: 'ENG-WS-01',
    vmCode: 'ENG-1001',
    status: 'Online',
  } as never),
  mapWorkstation({ id: 'vm-2', employeeName: '', name: 'KIOSK-02', vmCode: 'OPS-1002', status: 'Online' } as never),
];

function summary(over: Record<string, unknown> = {}) {
  return {
    totalSeconds: 36_000,
    productiveSeconds: 21_600,
    neutralSeconds: 7_200,
    unproductiveSeconds: 3_600,
    unknownSeconds: 3_600,
    topApplications: [
      { applicationName: 'Visual Studio Code', totalSeconds: 18_000 },
      { applicationName: 'Microsoft Teams', totalSeconds: 9_000 },
    ],
    ...over,
  };
}

function show(routes: Record<string, Route | Route[]>, role = 'Administrator') {
  const fake = routedFetch({ 'GET /api/activity-category-rules': () => json(200, []), ...routes });
  const client = createApiClient({ origin: 'http://service', fetch: fake.fetch });
  render(<AnalyticsView client={client} machines={machines} role={role} now={() => NOW} />);
  return fake;
}

const query = (c: RecordedCall) => new URL(c.url).searchParams;

describe('the analytics summary', () => {
  it('asks for seven days up to now and draws the four figures and both cards', async () => {
    const fake = show({ 'GET /api/activity/summary': () => json(200, summary()) });
    expect(screen.getByText('Loading analytics…')).toBeInTheDocument();
    await settle();
    const asked = query(fake.calls.find((c) => c.path === '/api/activity/summary')!);
    expect(Object.fromEntries(asked)).toEqual({
      fromUtc: '2026-12-09T08:00:00.000Z',
      toUtc: '2026-12-16T08:00:00.000Z',
      topApplications: '10',
    });
    const total = screen.getByRole('region', { name: 'Total Tracked' });
    expect(total).toHaveTextContent('10h 0m');
    expect(total).toHaveTextContent('across the fleet');
    expect(screen.getByRole('region', { name: 'Productive' })).toHaveTextContent('60%');
    expect(screen.getByRole('img', { name: '60%' })).toBeInTheDocument();
    expect(screen.getByRole('region', { name: 'Unproductive' })).toHaveTextContent('10%1h 0m');
    expect(screen.getByRole('region', { name: 'Applications' })).toHaveTextContent('2Top: Visual Studio Code');
    const split = screen.getByRole('region', { name: 'Total tracked time' });
    expect(
      within(split)
        .getAllByRole('listitem')
        .map((li) => li.textContent),
    ).toEqual(['Productive6h 0m · 60%', 'Neutral2h 0m · 20%', 'Unproductive1h 0m · 10%', 'Uncategorised1h 0m · 10%']);
    const apps = screen.getByRole('region', { name: 'Top applications' });
    expect(
      within(apps)
        .getAllByRole('listitem')
        .map((li) => li.textContent),
    ).toEqual(['Visual Studio Code5h 0m', 'Microsoft Teams2h 30m']);
  });

  it('shows the empty state for a period without tracked time', async () => {
    show({ 'GET /api/activity/summary': () => json(200, summary({ totalSeconds: 0, topApplications: [] })) });
    await settle();
    expect(screen.getByText('No activity recorded for this period')).toBeInTheDocument();
    expect(screen.queryByRole('region', { name: 'Total Tracked' })).toBeNull();
  });

  it('shows a failure in a red line and nothing else', async () => {
    show({ 'GET /api/activity/summary': () => json(500, {}) });
    await settle();
    expect(screen.getByRole('alert')).toHaveTextContent('Failed to load analytics.');
    expect(screen.queryByRole('region', { name: 'Total Tracked' })).toBeNull();
  });

  it('reloads for a machine and a period, and drops an answer that arrives after a newer question', async () => {
    let release: (r: Response) => void = () => undefined;
    const late = new Promise<Response>((resolve) => (release = resolve));
    const fake = show({
      'GET /api/activity/summary': [
        () => late,
        () => json(200, summary({ totalSeconds: 600, productiveSeconds: 0, topApplications: [] })),
      ],
    });
    const scope = screen.getByRole('combobox', { name: 'Show analytics for' });
    expect(
      within(scope)
        .getAllByRole('option')
        .map((o) => o.textContent),
    ).toEqual(['All employees', 'Ada Lovelace · ENG-WS-01', 'KIOSK-02']);
    fireEvent.click(screen.getByRole('button', { name: 'Today' }));
    fireEvent.change(scope, { target: { value: 'vm-2' } });
    await settle();
    release(json(200, summary()));
    await settle();
    const asks = fake.calls.filter((c) => c.path === '/api/activity/summary').map(query);
    const last = asks[asks.length - 1]!;
    expect(last.get('vmId')).toBe('vm-2');
    expect(last.get('fromUtc')).toBe('2026-12-15T08:00:00.000Z');
    expect(screen.getByRole('region', { name: 'Total Tracked' })).toHaveTextContent('10m');
    expect(screen.getByRole('img', { name: '0%' })).toBeInTheDocument();
  });
});

describe('the categorisation rules card', () => {
  const rule = { id: 'rule-1', field: 'WindowTitle', pattern: 'youtube', category: 'Unproductive', priority: 5 };

  it('lists rules with their field label, pattern, category and priority', async () => {
    show({
      'GET /api/activity/summary': () => json(200, summary()),
      'GET /api/activity-category-rules': () => json(200, [rule]),
    });
    await settle();
    const row = screen.getByRole('button', { name: 'Delete rule youtube' }).closest('li')!;
    expect(row).toHaveTextContent('Window titleyoutubeUnproductivepriority 5');
  });

  it('adds a rule, empties the pattern and reloads the rules and the analytics', async () => {
    const fake = show({
      'GET /api/activity/summary': () => json(200, summary()),
      'GET /api/activity-category-rules': [() => json(200, []), () => json(200, [rule])],
      'POST /api/activity-category-rules': () => json(201, rule),
    });
    await settle();
    const pattern = screen.getByRole('textbox', { name: 'Pattern' });
    const add = screen.getByRole('button', { name: 'Add rule' });
    fireEvent.change(pattern, { target: { value: ' y ' } });
    expect(add).toBeDisabled();
    fireEvent.keyDown(pattern, { key: 'Enter' });
    expect(screen.getByRole('alert')).toHaveTextContent('A pattern must be at least 2 characters.');
    expect(fake.count('POST /api/activity-category-rules')).toBe(0);

    fireEvent.change(screen.getByRole('combobox', { name: 'Field' }), { target: { value: 'WindowTitle' } });
    expect(pattern).toHaveAttribute('placeholder', 'e.g. Pull request');
    fireEvent.change(screen.getByRole('combobox', { name: 'Category' }), { target: { value: 'Unproductive' } });
    fireEvent.change(screen.getByRole('spinbutton', { name: 'Priority' }), { target: { value: '5' } });
    fireEvent.change(pattern, { target: { value: '  youtube ' } });
    fireEvent.click(add);
    await settle();
    expect(fake.calls.find((c) => c.method === 'POST')?.body).toEqual({
      field: 'WindowTitle',
      pattern: 'youtube',
      category: 'Unproductive',
      priority: 5,
    });
    expect(pattern).toHaveValue('');
    expect(fake.count('GET /api/activity-category-rules')).toBe(2);
    expect(fake.count('GET /api/activity/summary')).toBe(2);
    expect(screen.getByText('youtube')).toBeInTheDocument();
  });

  it('keeps the list when a delete fails and shows the failure', async () => {
    const fake = show({
      'GET /api/activity/summary': () => json(200, summary()),
      'GET /api/activity-category-rules': () => json(200, [rule]),
      'DELETE /api/activity-category-rules/rule-1': () => json(500, {}),
    });
    await settle();
    fireEvent.click(screen.getByRole('button', { name: 'Delete rule youtube' }));
    await settle();
    expect(screen.getByRole('alert')).toHaveTextContent('Failed to delete the rule.');
    expect(screen.getByText('youtube')).toBeInTheDocument();
    expect(fake.count('GET /api/activity/summary')).toBe(1);
  });

  it.each([
    ['Administrator', true, 'Add one above and the split at the top of this page fills in.'],
    [
      'ReadOnlyMonitor',
      false,
      'An administrator can add rules here, and the split at the top of this page will fill in.',
    ],
  ])('with no rules, %s reads the right hint', async (role, canAdd, hint) => {
    show({ 'GET /api/activity/summary': () => json(200, summary()) }, role);
    await settle();
    expect(
      screen.getByText(`No rules yet, so every recorded application shows as uncategorised. ${hint}`),
    ).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Add rule' }) !== null).toBe(canAdd);
  });
});
