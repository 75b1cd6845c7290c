// Rules and statuses for the time-limit tests, each with the members a test names changed.
import type { TimeLimitRule, TimeLimitStatus } from './api';

export const rule = (over: Partial<TimeLimitRule> = {}): TimeLimitRule => ({
  id: 'r1',
  version: 3,
  virtualMachineId: 'vm-1',
  kind: 'Website',
  target: 'www.youtube.com',
  label: 'YouTube',
  allowanceMinutes: 60,
  repeat: 'Daily',
  enabled: true,
  ...over,
});

export const limitStatus = (over: Partial<TimeLimitStatus> = {}): TimeLimitStatus => ({
  rule: rule(),
  allowanceSeconds: 3600,
  secondsUsed: 600,
  remainingSeconds: 3000,
  exhausted: false,
  periodEndsUtc: '2026-12-17T05:00:00Z',
  ...over,
});
