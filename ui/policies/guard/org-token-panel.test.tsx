import '@testing-library/jest-dom/vitest';
import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { ApiError } from '../../core/api-error';
import type { WebFilterPolicy } from './api';
import { filterPolicy } from './guard-fixtures';
import { CLEAR_TOKEN_QUESTION, OrgTokenPanel } from './org-token-panel';

const CONFIGURED = filterPolicy({ gitHubOrgTokenConfigured: true, gitHubOrgTokenUpdatedUtc: '2026-12-01T10:00:00Z' });

function tokenPanel(policy: WebFilterPolicy, overrides: Partial<Parameters<typeof OrgTokenPanel>[0]> = {}) {
  const props = {
    policy,
    editable: true,
    save: vi.fn(async () => CONFIGURED),
    clear: vi.fn(async () => filterPolicy()),
    onPolicy: vi.fn(),
    confirm: vi.fn(() => true),
    ...overrides,
  };
  render(<OrgTokenPanel {...props} />);
  return { props, user: userEvent.setup() };
}

describe('the GitHub organization token', () => {
  it('refuses an empty token without sending anything', async () => {
    const { props, user } = tokenPanel(filterPolicy());
    await user.type(screen.getByLabelText('GitHub organization token'), '   ');
    await user.click(screen.getByRole('button', { name: 'Save token' }));
    expect(screen.getByRole('alert')).toHaveTextContent('Paste a fine-grained personal access token first.');
    expect(props.save).not.toHaveBeenCalled();
  });

  it('sends the trimmed token, empties the input and hands the answer on', async () => {
    const { props, user } = tokenPanel(filterPolicy());
    expect(screen.getByText('Not configured')).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Clear' })).toBeNull();
    const input = screen.getByLabelText('GitHub organization token');
    expect(input).toHaveAttribute('type', 'password');
    await user.type(input, '  github_pat_secret  ');
    await user.click(screen.getByRole('button', { name: 'Save token' }));
    expect(await screen.findByText('Token saved.')).toBeInTheDocument();
    expect(props.save).toHaveBeenCalledWith('github_pat_secret');
    expect(props.onPolicy).toHaveBeenCalledWith(CONFIGURED);
    expect(input).toHaveValue('');
  });

  it.each([
    ['the service text', new ApiError('Token rejected by GitHub.', 400), 'Token rejected by GitHub.'],
    ['the fallback', new Error(''), 'Failed to save the token.'],
  ])('a failed save shows %s and keeps the typed token', async (_name, error, text) => {
    const { props, user } = tokenPanel(filterPolicy(), { save: vi.fn(async () => Promise.reject(error)) });
    await user.type(screen.getByLabelText('GitHub organization token'), 'github_pat_x');
    await user.click(screen.getByRole('button', { name: 'Save token' }));
    expect(await screen.findByRole('alert')).toHaveTextContent(text);
    expect(props.onPolicy).not.toHaveBeenCalled();
    expect(screen.getByLabelText('GitHub organization token')).toHaveValue('github_pat_x');
  });

  it.each([
    ['refused', false, 0, null],
    ['accepted', true, 1, 'Token cleared.'],
  ])('asks before clearing, and clears only when %s', async (_name, answer, clears, text) => {
    const { props, user } = tokenPanel(CONFIGURED, { confirm: vi.fn(() => answer) });
    expect(screen.getByText(/^Configured · /)).toBeInTheDocument();
    expect(screen.getByLabelText('GitHub organization token')).toHaveAttribute(
      'placeholder',
      'Paste a new token to replace the configured one',
    );
    await user.click(screen.getByRole('button', { name: 'Clear' }));
    expect(props.confirm).toHaveBeenCalledWith(CLEAR_TOKEN_QUESTION);
    expect(props.clear).toHaveBeenCalledTimes(clears);
    if (text) expect(await screen.findByText(text)).toBeInTheDocument();
  });

  it('shows only the state when not editable', () => {
    tokenPanel(CONFIGURED, { editable: false });
    expect(screen.getByText(/^Configured/)).toBeInTheDocument();
    expect(screen.queryByLabelText('GitHub organization token')).toBeNull();
  });
});
