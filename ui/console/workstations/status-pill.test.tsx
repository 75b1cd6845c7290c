import { render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { StatusPill } from './status-pill';
import type { ConsoleStatus } from './workstation';

describe('status pill', () => {
  it.each([
    ['connected', 'Connected', 'green', false],
    ['connecting', 'Connecting', 'amber', true],
    ['reconnecting', 'Reconnecting', 'amber', true],
    ['agentStopped', 'Agent Stopped', 'gray3', false],
    ['updateRequired', 'Update Required', 'blue', false],
    ['error', 'Error', 'red', false],
    ['offline', 'Offline', 'red', false],
  ] as [ConsoleStatus, string, string, boolean][])('%s shows "%s" in %s', (status, label, colour, pulses) => {
    render(<StatusPill status={status} />);
    const pill = screen.getByText(label);
    expect(pill.classList.contains('status-pill')).toBe(true);
    expect(pill.style.getPropertyValue('--pill-colour')).toBe(`var(--${colour})`);
    expect(pill.classList.contains('status-pill--pulse')).toBe(pulses);
    expect(pill.querySelector('.status-pill__dot')?.getAttribute('aria-hidden')).toBe('true');
  });
});
