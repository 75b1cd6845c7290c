import '@testing-library/jest-dom/vitest';
import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { createApiClient } from '../../core/api-client';
import { json, routedFetch, type Route } from '../../core/testing/fake-fetch';
import { settle } from '../../core/testing/settle';
import { MachineSoftwareTab } from './machine-software-tab';

const NOW = new Date('2026-12-16T12:00:00.000Z');
const hoursAgo = (h: number) => new Date(NOW.getTime() - h * 3600_000).toISOString();

function install(id: string, over: Record<string, unknown> = {}) {
  return {
    id,
    virtualMachineId: 'vm-1',
    processName: `${id}.exe`,
    publisher: 'Valve Corporation',
    filePath: `C:\\Users\\ann\\Downloads\\${id}.exe`,
    employeeName: 'Ann Lee',
    windowsUser: 'CONTOSO\\ann',
    createdUtc: '2026-12-16T11:50:00Z',
    screenshotRef: null,
    ...over,
  };
}

function app(name: string, over: Record<string, unknown> = {}) {
  return {
    id: name,
    name,
    publisher: 'Contoso',
    version: '1.0',
    firstSeenUtc: hoursAgo(24 * 90),
    fromBaseline: true,
    removedUtc: null,
    ...over,
  };
}

const EMPTY_DAY = { date: '2026-12-16', installed: [], removed: [] };
const PENDING = 'GET /api/vms/vm-1/install-requests';

function show(routes: Record<string, Route | Route[]>, canManage = true, imageUrls = fakeUrls()) {
  const fake = routedFetch({
    'GET /api/vms/vm-1/software': () => json(200, []),
    'GET /api/vms/vm-1/software/daily': () => json(200, EMPTY_DAY),
    [PENDING]: () => json(200, []),
    ...routes,
  });
  const view = render(
    <MachineSoftwareTab
      machineId="vm-1"
      canManage={canManage}
      client={createApiClient({ origin: 'http://service', fetch: fake.fetch })}
      imageUrls={imageUrls}
      now={() => NOW}
    />,
  );
  return { fake, view, imageUrls };
}

function fakeUrls() {
  let n = 0;
  return { create: vi.fn(() => `blob:shot-${++n}`), revoke: vi.fn() };
}

function deferred() {
  let resolve: (r: Response) => void = () => undefined;
  const promise = new Promise<Response>((r) => (resolve = r));
  return { promise, resolve };
}

afterEach(() => {
  vi.useRealTimers();
});

describe('the software tab', () => {
  it.each([
    [true, 1],
    [false, 0],
  ])('shows a held install with its facts; may decide: %s', async (canManage, buttons) => {
    show({ [PENDING]: () => json(200, [install('SteamSetup')]) }, canManage);
    await settle();
    const card = screen.getByRole('listitem', { name: 'SteamSetup.exe' });
    expect(card).toHaveTextContent('Publisher: Valve Corporation');
    expect(card).toHaveTextContent('C:\\Users\\ann\\Downloads\\SteamSetup.exe');
    expect(card).toHaveTextContent('Ann Lee ·');
    expect(card).toHaveTextContent('no snapshot');
    expect(within(card).queryAllByRole('button', { name: 'Approve' })).toHaveLength(buttons);
    expect(within(card).queryAllByRole('button', { name: 'Deny' })).toHaveLength(buttons);
  });

  it('says "Someone" and leaves out the publisher when neither is known', async () => {
    show({ [PENDING]: () => json(200, [install('x', { employeeName: null, windowsUser: null, publisher: null })]) });
    await settle();
    const card = screen.getByRole('listitem', { name: 'x.exe' });
    expect(card).toHaveTextContent('Someone ·');
    expect(card).not.toHaveTextContent('Publisher:');
  });

  it('shows the empty texts of each section', async () => {
    show({});
    await settle();
    expect(
      screen.getByText('No installs are waiting. New installs on this computer will appear here.'),
    ).toBeInTheDocument();
    expect(screen.getByText('Nothing was installed or removed today.')).toBeInTheDocument();
    expect(screen.getByRole('heading', { name: 'Installed & removed on 2026-12-16' })).toBeInTheDocument();
    expect(
      screen.getByText('No installed apps reported yet. The agent reports them within a few minutes of coming online.'),
    ).toBeInTheDocument();
    expect(screen.getByRole('heading', { name: 'Installed apps (0)' })).toBeInTheDocument();
  });

  it('lists the installed apps without the removed ones, marks the new, and searches', async () => {
    show({
      'GET /api/vms/vm-1/software': () =>
        json(200, [
          app('Google Chrome', { publisher: 'Google LLC' }),
          app('Slack', { fromBaseline: false, firstSeenUtc: hoursAgo(35) }),
          app('Zoom', { fromBaseline: false, firstSeenUtc: hoursAgo(37) }),
          app('Gone', { removedUtc: hoursAgo(2) }),
        ]),
      'GET /api/vms/vm-1/software/daily': () =>
        json(200, {
          date: '2026-12-16',
          installed: [{ name: 'Slack', publisher: 'Slack Technologies', version: '4.41' }],
          removed: [{ name: 'Gone', publisher: null }],
        }),
    });
    await settle();
    expect(screen.getByRole('heading', { name: 'Installed apps (3)' })).toBeInTheDocument();
    const list = screen.getByRole('list', { name: 'Installed apps' });
    const rows = within(list).getAllByRole('listitem');
    expect(rows.map((r) => r.querySelector('.vt-apps__name')?.textContent)).toEqual(['Google Chrome', 'Slack', 'Zoom']);
    expect(rows[1]).toHaveTextContent('new');
    expect(rows[2]).not.toHaveTextContent('new');
    expect(screen.getByText('Slack Technologies · 4.41')).toBeInTheDocument();
    expect(screen.getByText('removed')).toBeInTheDocument();

    fireEvent.change(screen.getByRole('searchbox', { name: 'Search installed apps' }), {
      target: { value: ' google ' },
    });
    expect(within(list).getAllByRole('listitem')).toHaveLength(1);
    fireEvent.change(screen.getByRole('searchbox', { name: 'Search installed apps' }), { target: { value: 'gone' } });
    expect(screen.getByText('No apps match your search.')).toBeInTheDocument();
  });

  it('pages a long list a hundred at a time and goes back to the first page on a new search', async () => {
    const many = Array.from({ length: 250 }, (_, i) => app(`App ${String(i).padStart(3, '0')}`));
    show({ 'GET /api/vms/vm-1/software': () => json(200, many) });
    await settle();
    const list = screen.getByRole('list', { name: 'Installed apps' });
    expect(within(list).getAllByRole('listitem')).toHaveLength(100);
    fireEvent.click(screen.getByRole('button', { name: 'Page 3' }));
    expect(within(list).getAllByRole('listitem')).toHaveLength(50);
    expect(within(list).getAllByRole('listitem')[0]).toHaveTextContent('App 200');
    fireEvent.change(screen.getByRole('searchbox', { name: 'Search installed apps' }), { target: { value: ' 0' } });
    expect(within(list).getAllByRole('listitem')).toHaveLength(100);
    expect(within(list).getAllByRole('listitem')[0]).toHaveTextContent('App 000');
    expect(screen.getByRole('button', { name: 'Page 1' })).toHaveAttribute('aria-current', 'page');
  });

  it('shows a failed load in the error line and keeps "Loading…" where nothing arrived', async () => {
    show({ 'GET /api/vms/vm-1/software': () => json(500, {}) });
    await settle();
    expect(screen.getByRole('alert')).toHaveTextContent('Could not load the installed apps for this computer.');
    const apps = screen.getByRole('heading', { name: 'Installed apps' }).closest('section');
    expect(apps).toHaveTextContent('Loading…');
  });

  it.each([
    ['approve', 'Approve'],
    ['deny', 'Deny'],
  ])('a successful %s takes the request off the list at once', async (verb, button) => {
    const { fake } = show({
      [PENDING]: () => json(200, [install('a'), install('b')]),
      [`POST /api/install-requests/a/${verb}`]: () => json(200, install('a')),
    });
    await settle();
    fireEvent.click(within(screen.getByRole('listitem', { name: 'a.exe' })).getByRole('button', { name: button }));
    expect(
      within(screen.getByRole('listitem', { name: 'a.exe' })).getByRole('button', { name: button }),
    ).toBeDisabled();
    await settle();
    expect(screen.queryByRole('listitem', { name: 'a.exe' })).toBeNull();
    expect(screen.getByRole('listitem', { name: 'b.exe' })).toBeInTheDocument();
    expect(fake.count(PENDING)).toBe(1);
  });

  it('a failed decision keeps the request, shows its text and enables the buttons again', async () => {
    show({
      [PENDING]: () => json(200, [install('a')]),
      'POST /api/install-requests/a/approve': () =>
        json(409, { message: 'This install was denied automatically: no one decided within the approval timeout.' }),
    });
    await settle();
    fireEvent.click(screen.getByRole('button', { name: 'Approve' }));
    await settle();
    expect(screen.getByRole('alert')).toHaveTextContent(
      'This install was denied automatically: no one decided within the approval timeout.',
    );
    expect(screen.getByRole('button', { name: 'Approve' })).toBeEnabled();
  });

  it('a reload sent before a decision does not bring the decided request back', async () => {
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
    const late = deferred();
    show({
      [PENDING]: [() => json(200, [install('a')]), () => late.promise, () => json(200, [])],
      'POST /api/install-requests/a/approve': () => json(200, install('a')),
    });
    await settle();
    act(() => vi.advanceTimersByTime(15000));
    fireEvent.click(screen.getByRole('button', { name: 'Approve' }));
    await settle();
    expect(screen.queryByRole('listitem', { name: 'a.exe' })).toBeNull();
    late.resolve(json(200, [install('a')]));
    await settle();
    expect(screen.queryByRole('listitem', { name: 'a.exe' })).toBeNull();
  });

  it('reloads the waiting installs silently every 15 seconds', async () => {
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
    const { fake } = show({
      [PENDING]: [() => json(200, [install('a')]), () => json(500, {}), () => json(200, [install('b')])],
    });
    await settle();
    act(() => vi.advanceTimersByTime(15000));
    await settle();
    expect(screen.queryByRole('alert')).toBeNull();
    expect(screen.getByRole('listitem', { name: 'a.exe' })).toBeInTheDocument();
    act(() => vi.advanceTimersByTime(15000));
    await settle();
    expect(screen.queryByRole('listitem', { name: 'a.exe' })).toBeNull();
    expect(screen.getByRole('listitem', { name: 'b.exe' })).toBeInTheDocument();
    expect(fake.count(PENDING)).toBe(3);
  });

  it('fetches the snapshot as a blob and releases it when the card goes away', async () => {
    const { imageUrls } = show({
      [PENDING]: () => json(200, [install('a', { screenshotRef: 'shot-7' })]),
      'GET /api/activity/screenshots/shot-7': () =>
        new Response(new Uint8Array([1, 2, 3]), { status: 200, headers: { 'Content-Type': 'image/jpeg' } }),
      'POST /api/install-requests/a/deny': () => json(200, install('a')),
    });
    await settle();
    expect(screen.getByRole('img', { name: 'What was being installed' })).toHaveAttribute('src', 'blob:shot-1');
    fireEvent.click(screen.getByRole('button', { name: 'Deny' }));
    await settle();
    expect(imageUrls.revoke).toHaveBeenCalledWith('blob:shot-1');
  });

  it('an image that arrives after its card went away is never kept', async () => {
    const image = deferred();
    const { imageUrls, view } = show({
      [PENDING]: () => json(200, [install('a', { screenshotRef: 'shot-7' })]),
      'GET /api/activity/screenshots/shot-7': () => image.promise,
    });
    await settle();
    view.unmount();
    image.resolve(new Response(new Uint8Array([1, 2, 3]), { status: 200 }));
    await settle();
    expect(imageUrls.create.mock.calls.length).toBe(imageUrls.revoke.mock.calls.length);
  });
});
