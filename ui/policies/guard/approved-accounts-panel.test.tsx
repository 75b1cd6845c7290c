import '@testing-library/jest-dom/vitest';
import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { createApiClient } from '../../core/api-client';
import { json, routedFetch, type Route } from '../../core/testing/fake-fetch';
import { ApprovedAccountsPanel } from './approved-accounts-panel';

const ACCOUNTS = 'GET /api/web-filter-policies/vm/vm-7/github-accounts';
const SAVE = 'PUT /api/web-filter-policies/vm/vm-7/github-accounts';
const STATUS = 'GET /api/guard-status/vm-7';
const STATUS_WITH = (count: number | null) => () =>
  json(200, { virtualMachineId: 'vm-7', isStale: false, approvedGitHubLoginCount: count });

function panel(
  routes: Record<string, Route | Route[]>,
  options: { restrictionOn?: boolean; mode?: 'Audit' | 'Enforce'; confirm?: (q: string) => boolean } = {},
) {
  const fake = routedFetch({
    [ACCOUNTS]: () => json(200, { logins: ['ada-l'], version: 4 }),
    [STATUS]: STATUS_WITH(1),
    ...routes,
  });
  render(
    <ApprovedAccountsPanel
      client={createApiClient({ origin: 'http://service', fetch: fake.fetch })}
      machineId="vm-7"
      editable
      restrictionOn={options.restrictionOn ?? true}
      mode={options.mode ?? 'Enforce'}
      confirm={options.confirm ?? (() => true)}
    />,
  );
  return { ...fake, user: userEvent.setup() };
}

const RESTRICTION_OFF = /^GitHub account restriction is off for this computer/;
const AUDIT = /^Audit mode — other accounts are reported, not blocked/;
const NONE_APPROVED = 'No GitHub accounts approved — every GitHub account is blocked on this computer.';
const OLD_GUARD = /^This computer's guard is older than 1.1.50/;

describe('approved GitHub accounts', () => {
  it.each([
    ['restriction off', false, 'Audit', [], 1, [RESTRICTION_OFF]],
    ['restriction on in Audit', true, 'Audit', ['ada-l'], 1, [AUDIT]],
    ['Enforce with no saved accounts', true, 'Enforce', [], 1, [NONE_APPROVED]],
    ['Enforce with accounts', true, 'Enforce', ['ada-l'], 1, []],
    ['a guard older than 1.1.50', true, 'Enforce', ['ada-l'], null, [OLD_GUARD]],
  ] as const)('%s shows its notes', async (_name, restrictionOn, mode, logins, count, notes) => {
    panel(
      { [ACCOUNTS]: () => json(200, { logins, version: 1 }), [STATUS]: STATUS_WITH(count) },
      { restrictionOn, mode },
    );
    await screen.findByRole('group', { name: 'Approved GitHub accounts' });
    for (const note of [RESTRICTION_OFF, AUDIT, NONE_APPROVED, OLD_GUARD])
      if (notes.some((n) => n === note)) expect(await screen.findByText(note)).toBeInTheDocument();
      else expect(screen.queryByText(note)).toBeNull();
  });

  it('leaves the guard version unknown, silently, when the status is missing', async () => {
    panel({ [STATUS]: () => json(404, { message: 'none' }) });
    expect(await screen.findByText('ada-l')).toBeInTheDocument();
    expect(screen.queryByText(OLD_GUARD)).toBeNull();
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('normalises a typed profile address, refuses duplicates, and saves with the version it loaded', async () => {
    const { user, calls } = panel({
      [SAVE]: () =>
        json(200, {
          accounts: { logins: ['ada-l', 'new-dev'], version: 5 },
          warnings: ['new-dev has no commits yet.'],
        }),
    });
    const input = await screen.findByLabelText('GitHub username');
    await user.type(input, '@Ada-L/{Enter}');
    expect(screen.getByText('ada-l is already approved.')).toBeInTheDocument();
    await user.clear(input);
    await user.type(input, 'https://github.com/New-Dev/');
    await user.click(screen.getByRole('button', { name: 'Add' }));
    expect(input).toHaveValue('');
    expect(screen.getByText('Unsaved changes — press “Save accounts”.')).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Save accounts' }));
    expect(await screen.findByText('Saved — reaches the computer within about 5 minutes.')).toBeInTheDocument();
    expect(screen.getByText('new-dev has no commits yet.')).toBeInTheDocument();
    expect(calls.find((c) => c.method === 'PUT')?.body).toEqual({ logins: ['ada-l', 'new-dev'], version: 4 });
    // The next change takes the saved line away.
    await user.click(screen.getByRole('button', { name: 'Remove new-dev' }));
    expect(screen.queryByText('Saved — reaches the computer within about 5 minutes.')).toBeNull();
  });

  it.each([
    ['refused', false, 0],
    ['accepted', true, 1],
  ])('asks before saving an empty list in Enforce, and sends it only when %s', async (_name, answer, puts) => {
    const confirm = vi.fn(() => answer);
    const { user, calls } = panel(
      { [SAVE]: () => json(200, { accounts: { logins: [], version: 5 }, warnings: [] }) },
      { confirm },
    );
    await user.click(await screen.findByRole('button', { name: 'Remove ada-l' }));
    await user.click(screen.getByRole('button', { name: 'Save accounts' }));
    expect(confirm).toHaveBeenCalledWith(
      'Save with no approved GitHub accounts? Every GitHub account will be blocked on this computer.',
    );
    expect(calls.filter((c) => c.method === 'PUT')).toHaveLength(puts);
  });

  it('keeps the edits when a save fails, with the service text', async () => {
    const { user } = panel({ [SAVE]: () => json(409, { message: 'Changed elsewhere.' }) });
    await user.type(await screen.findByLabelText('GitHub username'), 'grace-h{Enter}');
    await user.click(screen.getByRole('button', { name: 'Save accounts' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('Changed elsewhere.');
    expect(screen.getByText('grace-h')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Save accounts' })).toBeEnabled();
  });

  it('shows a failed load with a Reload that tries again', async () => {
    const { user } = panel({
      [ACCOUNTS]: [() => json(500, {}), () => json(200, { logins: ['ada-l'], version: 4 })],
    });
    expect(await screen.findByRole('alert')).toHaveTextContent(
      "Failed to load this machine's approved GitHub accounts.",
    );
    await user.click(screen.getByRole('button', { name: 'Reload' }));
    expect(await screen.findByText('ada-l')).toBeInTheDocument();
  });
});
