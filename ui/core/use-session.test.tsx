import { act, render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { createApiClient } from './api-client';
import { sessionExpired } from './admin-session';
import { useCurrentRole, useCurrentSubject, useSessionExpired } from './use-session';

const token = (payload: object) => `h.${btoa(JSON.stringify(payload)).replace(/=+$/, '')}.s`;

describe('session hooks', () => {
  it('the role and subject follow the access token', () => {
    const client = createApiClient({ origin: 'http://service.test', fetch: () => Promise.reject(new Error('unused')) });
    function Who() {
      return (
        <span data-testid="who">{`${useCurrentRole(client) ?? 'none'}/${useCurrentSubject(client) ?? 'none'}`}</span>
      );
    }
    render(<Who />);
    expect(screen.getByTestId('who').textContent).toBe('none/none');
    act(() => client.setAccessToken(token({ role: 'ReadOnlyMonitor', sub: 'u7' })));
    expect(screen.getByTestId('who').textContent).toBe('ReadOnlyMonitor/u7');
    act(() => client.setAccessToken(null));
    expect(screen.getByTestId('who').textContent).toBe('none/none');
  });

  it('the session-expired mark is observed', () => {
    sessionExpired.clear();
    function Mark() {
      return <span data-testid="mark">{useSessionExpired() ? 'expired' : 'fine'}</span>;
    }
    render(<Mark />);
    act(() => sessionExpired.mark());
    expect(screen.getByTestId('mark').textContent).toBe('expired');
    act(() => sessionExpired.clear());
    expect(screen.getByTestId('mark').textContent).toBe('fine');
  });
});
