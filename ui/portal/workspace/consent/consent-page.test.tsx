import '@testing-library/jest-dom/vitest';
import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { describe, expect, it } from 'vitest';
import { json, status, type Route } from '../../../core/testing/fake-fetch';
import type { EmployeeProfile } from '../../employee-session/employee-profile';
import { employeeProfile, signedInRig } from '../../testing/employee-rig';
import { ConsentPage } from './consent-page';

const GRANTED = '2026-12-01T09:30:00Z';

function page(routes: Record<string, Route | Route[]>, start: EmployeeProfile = employeeProfile()) {
  const fake = signedInRig(routes);
  const seen: EmployeeProfile[] = [];
  function Harness() {
    const [profile, setProfile] = useState(start);
    const replace = (next: EmployeeProfile) => {
      seen.push(next);
      setProfile(next);
    };
    return (
      <ConsentPage
        client={fake.session}
        profile={profile}
        onProfile={replace}
        reloadProfile={() => void fake.session.loadProfile().then(replace, () => undefined)}
      />
    );
  }
  render(<Harness />);
  return { ...fake, seen, user: userEvent.setup() };
}

const row = (label: string) => within(screen.getByRole('listitem', { name: label }));

describe('the consent page', () => {
  it.each([
    ['Audio (two-way)', 'audioConsentGrantedUtc', 'audio', 'audio (two-way)'],
    ['Remote control', 'remoteControlConsentGrantedUtc', 'remote-control', 'remote control'],
    ['Microphone (voice call)', 'microphoneConsentGrantedUtc', 'microphone', 'microphone (voice call)'],
  ] as const)('grants and withdraws %s through its own call', async (label, field, path, lower) => {
    const { user, calls, seen } = page({
      [`PUT /api/employee/consent/${path}`]: (call) =>
        json(200, employeeProfile({ [field]: (call.body as { granted: boolean }).granted ? GRANTED : null })),
    });
    expect(row(label).getByText('Not consented')).toBeInTheDocument();
    await user.click(row(label).getByRole('button', { name: `Grant ${lower} consent` }));
    expect(await row(label).findByText('Consented')).toBeInTheDocument();
    expect(row(label).getByText(/^Granted /)).toBeInTheDocument();
    await user.click(row(label).getByRole('button', { name: `Withdraw ${lower} consent` }));
    expect(await row(label).findByText('Not consented')).toBeInTheDocument();
    expect(calls.map((c) => c.body)).toEqual([{ granted: true }, { granted: false }]);
    expect(seen.map((p) => p[field])).toEqual([GRANTED, null]);
  });

  it.each([
    [
      'the service text',
      status(403, { message: 'Your organization manages this.' }),
      'Your organization manages this.',
    ],
    ['the fixed text of the call', status(500), 'Failed to update your remote-control consent.'],
  ])('a refusal shows %s in its row only and keeps the state', async (_name, answer, text) => {
    const { user } = page({ 'PUT /api/employee/consent/remote-control': answer });
    await user.click(row('Remote control').getByRole('button', { name: 'Grant remote control consent' }));
    expect(await row('Remote control').findByRole('alert')).toHaveTextContent(text);
    expect(row('Remote control').getByText('Not consented')).toBeInTheDocument();
    expect(row('Audio (two-way)').queryByRole('alert')).toBeNull();
  });

  it('reads "Saving…" while the change is under way', async () => {
    let answer!: (r: Response) => void;
    const { user } = page({
      'PUT /api/employee/consent/audio': () => new Promise<Response>((resolve) => (answer = resolve)),
    });
    await user.click(row('Audio (two-way)').getByRole('button', { name: 'Grant audio (two-way) consent' }));
    expect(row('Audio (two-way)').getByRole('button', { name: 'Saving…' })).toBeDisabled();
    answer(json(200, employeeProfile({ audioConsentGrantedUtc: GRANTED })));
    expect(await row('Audio (two-way)').findByText('Consented')).toBeInTheDocument();
  });

  it('reloads the profile from a row menu and ignores a failed reload', async () => {
    const { user, seen } = page({
      'GET /api/employee/me': [
        () => json(200, employeeProfile({ microphoneConsentGrantedUtc: GRANTED })),
        () => json(500, {}),
      ],
    });
    const refresh = async () => {
      await user.click(row('Microphone (voice call)').getByRole('button', { name: 'Microphone (voice call) options' }));
      await user.click(screen.getByRole('menuitem', { name: 'Refresh status' }));
    };
    await refresh();
    expect(await row('Microphone (voice call)').findByText('Consented')).toBeInTheDocument();
    await refresh();
    expect(row('Microphone (voice call)').getByText('Consented')).toBeInTheDocument();
    expect(screen.queryByRole('alert')).toBeNull();
    expect(seen).toHaveLength(1);
  });
});
