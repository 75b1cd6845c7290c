import '@testing-library/jest-dom/vitest';
import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { mapWorkstation, type Workstation } from '../../console/workstations/workstation';
import { createCapabilityCache } from '../../core/capabilities';
import { json, routedFetch } from '../../core/testing/fake-fetch';
import { settle } from '../../core/testing/settle';
import { RecordingsPage, SUBTITLE } from './recordings-page';
import { testServices } from './recordings-test-support';

const machine = (id: string, employeeName: string, department: string, name: string): Workstation =>
  mapWorkstation({
    id,
    employeeName,
    department,
    name,
    status: 'Online',
    vmCode: id,
    tailscaleAddress: '',
    operatingSystem: '',
    agentVersion: '',
    enrollmentState: 'Enrolled',
  });

const FLEET = [
  machine('vm-1', 'Ada Lovelace', 'Engineering', 'ENG-01'),
  machine('vm-2', 'Grace Hopper', 'Research', 'RES-02'),
  machine('vm-3', 'Alan Turing', 'Research', 'RES-03'),
];

function showPage(machines: readonly Workstation[], search = '', loaded = true) {
  const recordingsOf = (vm: string, count: number) => () =>
    json(200, {
      items: Array.from({ length: count }, (_, i) => ({
        id: `${vm}-r${i}`,
        startedUtc: '2026-12-15T07:00:00Z',
        durationSeconds: 60,
        sizeBytes: 1024,
        kind: '',
      })),
      totalCount: count,
    });
  const fake = routedFetch({
    'GET /api/vms/vm-1/recordings/page': recordingsOf('vm-1', 1),
    'GET /api/vms/vm-2/recordings/page': recordingsOf('vm-2', 2),
    'GET /api/vms/vm-3/recordings/page': recordingsOf('vm-3', 3),
  });
  const services = testServices(fake.fetch, { create: () => 'blob:x', revoke: () => undefined });
  const props = {
    fleet: { machines, loaded, loading: !loaded, error: null },
    archiver: services.archiver,
    archiveHost: {
      isAvailable: () => false,
      autostartEnabled: async () => false,
      setAutostart: async () => false,
      verifySavedFiles: () => Promise.reject(new Error('not inside the desktop app')),
      verifyProgress: () => Promise.reject(new Error('not inside the desktop app')),
      cancelVerify: async () => undefined,
    },
    services,
    capabilities: createCapabilityCache(async () => ['DeleteRecordings']),
  };
  const view = render(<RecordingsPage {...props} search={search} />);
  return { ...fake, rerender: (next: string) => view.rerender(<RecordingsPage {...props} search={next} />) };
}

const rows = () => document.querySelectorAll('ul[aria-label="Recordings"] > li');
const title = () => screen.getByRole('heading', { level: 2, name: /^Screen Recordings/ }).textContent;

describe('the Screen Recordings page', () => {
  it('titles itself, explains itself and shows the first employee recordings', async () => {
    showPage(FLEET);
    await settle();
    expect(title()).toBe('Screen Recordings');
    expect(screen.getByText(SUBTITLE)).toBeInTheDocument();
    expect(screen.getByRole('region', { name: 'Save to this computer' })).toBeInTheDocument();
    expect(screen.getByRole('heading', { name: 'Ada Lovelace' })).toBeInTheDocument();
    expect(rows()).toHaveLength(1);
  });

  it.each([
    ['one match', 'hopper', 'Screen Recordings — 1 result', 'Grace Hopper', 2],
    ['a department', 'research', 'Screen Recordings — 2 results', 'Grace Hopper', 2],
    ['a machine name', 'res-03', 'Screen Recordings — 1 result', 'Alan Turing', 3],
  ])('the search by %s counts the matches and shows the first', async (_name, search, heading, shown, count) => {
    showPage(FLEET, search);
    await settle();
    expect(title()).toBe(heading);
    expect(screen.getByRole('heading', { level: 3, name: shown })).toBeInTheDocument();
    expect(rows()).toHaveLength(count);
  });

  it('choosing another employee starts a fresh list; a search that drops them falls back to the first', async () => {
    const { rerender, count } = showPage(FLEET);
    await settle();
    fireEvent.click(screen.getByRole('checkbox', { name: 'Select all recordings on this page' }));
    fireEvent.click(screen.getByRole('button', { name: /Alan Turing/ }));
    await settle();
    expect(rows()).toHaveLength(3);
    expect(screen.queryByRole('region', { name: 'Selection' })).toBeNull();
    expect(count('GET /api/vms/vm-3/recordings/page')).toBe(1);

    rerender('engineering');
    await settle();
    expect(screen.getByRole('heading', { level: 3, name: 'Ada Lovelace' })).toBeInTheDocument();
    expect(count('GET /api/vms/vm-1/recordings/page')).toBe(2);
  });

  it('a search nobody matches leaves nothing selected', async () => {
    showPage(FLEET, 'nobody');
    await settle();
    expect(title()).toBe('Screen Recordings — 0 results');
    expect(screen.getByText('No employees match the search')).toBeInTheDocument();
    expect(screen.getByText('Select an employee to view recordings.')).toBeInTheDocument();
  });

  it.each([
    ['an empty fleet says no one is enrolled', true, 'No employees enrolled yet'],
    ['a fleet still loading shows the spinner', false, 'Loading…'],
  ])('%s', async (_name, loaded, text) => {
    showPage([], '', loaded);
    await settle();
    expect(screen.getByText(text, { ignore: '.vt-save-panel *' })).toBeInTheDocument();
    expect(screen.queryByText('Recordings appear here once an enrolled machine uploads them.') !== null).toBe(loaded);
  });
});
