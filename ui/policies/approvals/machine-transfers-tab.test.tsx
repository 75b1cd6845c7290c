import '@testing-library/jest-dom/vitest';
import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { createApiClient } from '../../core/api-client';
import { json, routedFetch, type Route } from '../../core/testing/fake-fetch';
import { settle } from '../../core/testing/settle';
import { MachineTransfersTab } from './machine-transfers-tab';

const DIGEST = 'ab12cd34ef56ab78' + '0'.repeat(48);

function file(id: string, over: Record<string, unknown> = {}) {
  return {
    id,
    virtualMachineId: 'vm-1',
    status: 'Pending',
    fileName: `${id}.zip`,
    sizeBytes: 1536,
    detectedType: 'zip',
    site: 'wetransfer.com',
    sha256: DIGEST,
    employeeName: 'Ann Lee',
    windowsUser: 'CONTOSO\\ann',
    createdUtc: '2026-12-16T11:50:00Z',
    screenshotRef: null,
    ...over,
  };
}

const LIST = 'GET /api/vms/vm-1/file-transfer-requests';

function show(routes: Record<string, Route | Route[]>, canManage = true) {
  const fake = routedFetch({ [LIST]: () => json(200, []), ...routes });
  render(
    <MachineTransfersTab
      machineId="vm-1"
      canManage={canManage}
      client={createApiClient({ origin: 'http://service', fetch: fake.fetch })}
      imageUrls={{ create: () => 'blob:x', revoke: () => undefined }}
    />,
  );
  return fake;
}

const earlier = () => screen.getByRole('heading', { name: 'Earlier requests' }).closest('section') as HTMLElement;
const waiting = () => screen.getByRole('heading', { name: 'Waiting for approval' }).closest('section') as HTMLElement;

afterEach(() => {
  vi.useRealTimers();
});

describe('the transfers tab', () => {
  it('shows the empty texts', async () => {
    show({});
    await settle();
    expect(
      screen.getByText('No files are waiting. A zip the employee tries to upload will appear here.'),
    ).toBeInTheDocument();
    expect(within(earlier()).getByText('None yet.')).toBeInTheDocument();
  });

  it.each([
    [true, 1],
    [false, 0],
  ])('shows a held file with its facts; may decide: %s', async (canManage, buttons) => {
    show({ [LIST]: () => json(200, [file('a', { employeeName: null, windowsUser: null })]) }, canManage);
    await settle();
    const card = screen.getByRole('listitem', { name: 'a.zip' });
    expect(card).toHaveTextContent('1.5 KB · zip · to wetransfer.com');
    expect(card).toHaveTextContent('Someone ·');
    expect(within(card).getByText('SHA-256 ab12cd34ef56ab78…')).toHaveAttribute('title', DIGEST);
    expect(within(card).queryAllByRole('button', { name: 'Approve' })).toHaveLength(buttons);
    expect(within(card).queryAllByRole('button', { name: 'Deny' })).toHaveLength(buttons);
  });

  it.each([
    ['approve', 'Approve', 'Approved', 'approved'],
    ['deny', 'Deny', 'Denied', 'denied'],
  ])(
    'a successful %s moves the file to the earlier requests with its new status',
    async (verb, button, status, chip) => {
      const fake = show({
        [LIST]: () => json(200, [file('a'), file('b', { status: 'Used' })]),
        [`POST /api/file-transfer-requests/a/${verb}`]: () => json(200, file('a', { status })),
      });
      await settle();
      fireEvent.click(within(waiting()).getByRole('button', { name: button }));
      await settle();
      expect(within(waiting()).queryByRole('listitem', { name: 'a.zip' })).toBeNull();
      expect(within(earlier()).getByRole('listitem', { name: 'a.zip' })).toHaveTextContent(chip);
      expect(within(earlier()).getByRole('listitem', { name: 'b.zip' })).toHaveTextContent('sent');
      expect(fake.count(LIST)).toBe(1);
    },
  );

  it('a failed decision keeps the file waiting and shows the service text', async () => {
    show({
      [LIST]: () => json(200, [file('a')]),
      'POST /api/file-transfer-requests/a/approve': () => json(409, { message: 'This file was already denied.' }),
    });
    await settle();
    fireEvent.click(screen.getByRole('button', { name: 'Approve' }));
    await settle();
    expect(screen.getByRole('alert')).toHaveTextContent('This file was already denied.');
    expect(within(waiting()).getByRole('listitem', { name: 'a.zip' })).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Approve' })).toBeEnabled();
  });

  it('a failed first load shows its fallback text', async () => {
    show({ [LIST]: () => Promise.reject(new TypeError('offline')) });
    await settle();
    expect(screen.getByRole('alert')).toHaveTextContent("Could not load this computer's held files.");
    expect(waiting()).toHaveTextContent('Loading…');
  });

  it('a reload sent before a decision does not bring the old status back', async () => {
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
    let answerLate: (r: Response) => void = () => undefined;
    show({
      [LIST]: [() => json(200, [file('a')]), () => new Promise<Response>((r) => (answerLate = r))],
      'POST /api/file-transfer-requests/a/approve': () => json(200, file('a', { status: 'Approved' })),
    });
    await settle();
    act(() => vi.advanceTimersByTime(15000));
    fireEvent.click(screen.getByRole('button', { name: 'Approve' }));
    await settle();
    answerLate(json(200, [file('a')]));
    await settle();
    expect(within(waiting()).queryByRole('listitem', { name: 'a.zip' })).toBeNull();
    expect(within(earlier()).getByRole('listitem', { name: 'a.zip' })).toHaveTextContent('approved');
  });
});
