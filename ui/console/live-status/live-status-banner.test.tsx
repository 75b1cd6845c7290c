import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { LiveStatusBanner } from './live-status-banner';
import type { LiveStatus } from './live-status-link';

describe('live status banner', () => {
  it.each([
    ['connecting', null, null, null, false],
    ['live', null, null, null, false],
    [
      'reconnecting',
      'status',
      'Reconnecting to live status',
      'VM states below may be a few seconds behind until this reconnects.',
      false,
    ],
    [
      'down',
      'alert',
      'Live status updates are not connected',
      'The states below are from the last successful load and are no longer updating. A VM could have gone offline or started failing since.',
      true,
    ],
  ] as [LiveStatus, string | null, string | null, string | null, boolean][])(
    'while %s: role %s, title "%s"',
    (status, role, title, text, button) => {
      const { container } = render(<LiveStatusBanner status={status} onReconnect={vi.fn()} />);
      if (role === null) {
        expect(container.innerHTML).toBe('');
        return;
      }
      const banner = screen.getByRole(role);
      expect(banner.textContent).toContain(title);
      expect(banner.textContent).toContain(text);
      expect(banner.classList.contains(`live-status-banner--${status}`)).toBe(true);
      expect(screen.queryByRole('button', { name: 'Reconnect' }) !== null).toBe(button);
    },
  );

  it('"Reconnect" calls back', () => {
    const onReconnect = vi.fn();
    render(<LiveStatusBanner status="down" onReconnect={onReconnect} />);
    fireEvent.click(screen.getByRole('button', { name: 'Reconnect' }));
    expect(onReconnect).toHaveBeenCalledTimes(1);
  });
});
