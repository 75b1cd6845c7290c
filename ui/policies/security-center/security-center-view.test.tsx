import '@testing-library/jest-dom/vitest';
import { render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { createApiClient } from '../../core/api-client';
import { ok, routedFetch, status, type Route } from '../../core/testing/fake-fetch';
import { SecurityCenterView } from './security-center-view';

const LIST = 'GET /api/security-violations';
const POSTURE = 'GET /api/security/posture';

const locked = {
  id: 'v1',
  virtualMachineId: 'vm-1',
  type: 'TamperAttempt',
  severity: 'Critical',
  source: 'Agent',
  policyLabel: null,
  detail: 'Stopped the agent.',
  targetUrl: null,
  targetApplication: 'sc.exe',
  employeeName: 'Ada Byron',
  windowsUser: 'CONTOSO\\Ada',
  detectedUtc: '2026-05-04T09:00:00Z',
  clearedUtc: null,
  lockoutInEffect: true,
  requiresLockout: true,
  violationLockoutEnabled: true,
  autoClearUtc: null,
  screenshotRef: null,
};
const posture = {
  enforcedCount: 1,
  totalCount: 2,
  generatedUtc: '2026-05-04T09:59:00Z',
  controls: [
    { key: 'a', label: 'Transport', state: 'Enforced', summary: 'TLS only.', facts: [] },
    {
      key: 'b',
      label: 'Odd',
      state: 'Mystery',
      summary: 'Unknown.',
      facts: [{ label: 'Checked', value: 'No', ok: false }],
    },
  ],
};

function show(routes: Record<string, Route | Route[]>) {
  const fake = routedFetch({ [POSTURE]: ok(posture), ...routes });
  const client = createApiClient({ origin: 'http://service', fetch: fake.fetch });
  const imageUrls = { create: vi.fn(() => 'blob:x'), revoke: vi.fn() };
  const view = render(
    <SecurityCenterView client={client} imageUrls={imageUrls} now={() => new Date('2026-05-04T10:00:00Z')} />,
  );
  return { ...fake, imageUrls, view };
}

const image = () => new Response(new Uint8Array([0xff, 0xd8, 0xff]), { headers: { 'Content-Type': 'image/jpeg' } });

describe('the Security Center', () => {
  it('a failed Refresh discards the list it had and says why', async () => {
    show({ [LIST]: [ok([locked]), status(500, {})] });
    await screen.findByText('Ada Byron');
    await userEvent.click(screen.getByRole('button', { name: 'Refresh violations' }));
    expect(
      await screen.findByText(
        'Failed to load security violations. No list is shown rather than a stale one, because an out-of-date list here would read as “nothing outstanding”.',
      ),
    ).toBeInTheDocument();
    expect(screen.queryByText('Ada Byron')).not.toBeInTheDocument();
  });

  it.each<[string, boolean, string]>([
    ['outstanding only', false, 'Nothing outstanding. Every reported violation has been cleared.'],
    ['including cleared', true, 'No violations have ever been reported.'],
  ])('an empty list, %s', async (_name, tick, text) => {
    const fake = show({ [LIST]: ok([]) });
    await screen.findByText('Nothing outstanding. Every reported violation has been cleared.');
    if (tick) await userEvent.click(screen.getByRole('checkbox', { name: 'Include cleared violations' }));
    expect(await screen.findByText(text)).toBeInTheDocument();
    expect(
      fake.calls
        .filter((c) => c.path === '/api/security-violations')
        .at(-1)
        ?.url.includes('cleared=false'),
    ).toBe(!tick);
  });

  it('a failed Unfreeze keeps the dialog open and says the machine is still locked', async () => {
    const fake = show({ [LIST]: ok([locked]), 'POST /api/security-violations/v1/clear': status(500, {}) });
    await screen.findByText('1 machine is showing a lockout notice right now.');
    await userEvent.click(screen.getByRole('button', { name: 'Unfreeze' }));
    const dialog = screen.getByRole('dialog');
    expect(within(dialog).getByText("Release this machine's lockout now?")).toBeInTheDocument();
    await userEvent.click(within(dialog).getByRole('button', { name: 'Unfreeze' }));
    expect(
      await within(dialog).findByText('Failed to clear the violation. The machine is still locked.'),
    ).toBeInTheDocument();
    expect(fake.count('POST /api/security-violations/v1/clear')).toBe(1);
  });

  it('a timer is set for the preselected hour, then the list reloads', async () => {
    const timed = { ...locked, autoClearUtc: '2026-05-04T11:30:00Z' };
    const fake = show({
      [LIST]: [ok([locked]), ok([timed])],
      'POST /api/security-violations/v1/lock-timer': ok({}),
    });
    await userEvent.click(await screen.findByRole('button', { name: 'Put a timer' }));
    const dialog = screen.getByRole('dialog');
    expect(within(dialog).getByRole('radio', { name: '1 hour' })).toBeChecked();
    await userEvent.click(within(dialog).getByRole('button', { name: 'Set timer' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument());
    expect(fake.calls.find((c) => c.method === 'POST')?.body).toEqual({ minutes: 60 });
    expect(await screen.findByText(/AUTO-RELEASE 1h 30m/)).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Put a timer' })).not.toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Unfreeze' })).toBeInTheDocument();
  });

  it('the posture reads its controls and a failed posture shows nothing assumed', async () => {
    show({ [LIST]: ok([]) });
    expect(await screen.findByText('1 / 2')).toBeInTheDocument();
    expect(screen.getByText('UNVERIFIED')).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: /Odd/ }));
    expect(screen.getByText('No')).toHaveClass('vt-security__fact--bad');
  });

  it('a failed posture shows no posture', async () => {
    show({ [LIST]: ok([]), [POSTURE]: status(503, {}) });
    expect(
      await screen.findByText(
        'Failed to load the security posture. Nothing is shown below rather than a cached or assumed result: an unverified control must not be presented as an active one.',
      ),
    ).toBeInTheDocument();
    expect(screen.queryByText('VERIFIED CONTROLS')).not.toBeInTheDocument();
  });

  it('reloads quietly every 15 seconds, keeps its list when a quiet reload fails, and pauses under a dialog', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    try {
      const user = userEvent.setup({ advanceTimers: (ms) => vi.advanceTimersByTime(ms) });
      const fake = show({ [LIST]: [ok([locked]), status(500, {}), ok([locked])] });
      await screen.findByText('Ada Byron');
      await vi.advanceTimersByTimeAsync(15_000);
      expect(fake.count(LIST)).toBe(2);
      expect(screen.getByText('Ada Byron')).toBeInTheDocument();
      expect(screen.queryByText(/^Failed to load security violations/)).not.toBeInTheDocument();

      await user.click(screen.getByRole('button', { name: 'Unfreeze' }));
      await vi.advanceTimersByTimeAsync(45_000);
      expect(fake.count(LIST)).toBe(2);

      await user.click(within(screen.getByRole('dialog')).getByRole('button', { name: 'Cancel' }));
      await vi.advanceTimersByTimeAsync(15_000);
      expect(fake.count(LIST)).toBe(3);
    } finally {
      vi.useRealTimers();
    }
  });

  it('a snapshot opens a full-window viewer that any click closes, and is released with its row', async () => {
    const fake = show({
      [LIST]: ok([{ ...locked, screenshotRef: 'shot-1' }]),
      'GET /api/activity/screenshots/shot-1': image,
    });
    const thumb = await screen.findByTitle('Click to enlarge the snapshot taken when the lock engaged');
    expect(fake.count('GET /api/activity/screenshots/shot-1')).toBe(1);
    await userEvent.click(thumb);
    const viewer = screen.getByRole('dialog', { name: 'Tamper snapshot' });
    expect(within(viewer).getByAltText('Snapshot taken at the moment of the tamper attempt')).toBeInTheDocument();
    await userEvent.click(viewer);
    expect(screen.queryByRole('dialog', { name: 'Tamper snapshot' })).not.toBeInTheDocument();
    fake.view.unmount();
    expect(fake.imageUrls.revoke).toHaveBeenCalledWith('blob:x');
  });

  it('a snapshot that cannot be fetched says so in its row only', async () => {
    show({
      [LIST]: ok([
        { ...locked, screenshotRef: 'gone' },
        { ...locked, id: 'v2', virtualMachineId: 'vm-2', employeeName: 'Grace Hopper', screenshotRef: 'shot-2' },
      ]),
      'GET /api/activity/screenshots/gone': status(404, {}),
      'GET /api/activity/screenshots/shot-2': image,
    });
    expect(await screen.findByText('Snapshot could not be loaded.')).toBeInTheDocument();
    expect(await screen.findByTitle('Click to enlarge the snapshot taken when the lock engaged')).toBeInTheDocument();
    expect(screen.getByText('Ada Byron')).toBeInTheDocument();
  });
});
