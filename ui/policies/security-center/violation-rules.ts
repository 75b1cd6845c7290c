// What the violations panel says about a list of violations: labels, colours,
// the lock lines and the time left on an auto-release.
import type { SecurityViolation } from './api';

export type Tone = 'amber' | 'red' | 'grey' | 'green' | 'blue';

const TYPES: Record<string, { label: string; tone: Tone }> = {
  PersonalAccountAccess: { label: 'Personal account', tone: 'amber' },
  UnauthorizedApplication: { label: 'Unauthorized app', tone: 'amber' },
  UnauthorizedSite: { label: 'Blocked website', tone: 'amber' },
  TamperAttempt: { label: 'Tamper attempt', tone: 'red' },
  RemovalAttempt: { label: 'Removal attempt', tone: 'red' },
  DnsMalwareBlocked: { label: 'Malware domain', tone: 'red' },
  DnsPhishingBlocked: { label: 'Phishing domain', tone: 'red' },
  VpnProxyDetected: { label: 'VPN / proxy', tone: 'amber' },
  TunnelDetected: { label: 'Tunnel', tone: 'amber' },
  DnsTamperDetected: { label: 'DNS tampering', tone: 'red' },
  CloudStorageUpload: { label: 'Cloud upload', tone: 'amber' },
  ArchiveUpload: { label: 'Archive upload', tone: 'amber' },
  LargeTransfer: { label: 'Large transfer', tone: 'amber' },
  GitHubUnapproved: { label: 'Unapproved GitHub', tone: 'amber' },
  PolicyBlocked: { label: 'Policy block', tone: 'grey' },
};

export function violationType(type: string): { label: string; tone: Tone } {
  return Object.hasOwn(TYPES, type) ? TYPES[type]! : { label: type, tone: 'grey' };
}

/** The severity badge, or none for Informational, Low and no severity. */
export function severityBadge(severity: string | null): { label: string; tone: Tone } | null {
  if (severity === null || severity === 'Informational' || severity === 'Low') return null;
  const tone: Tone = severity === 'Medium' ? 'amber' : severity === 'High' || severity === 'Critical' ? 'red' : 'grey';
  return { label: severity.toUpperCase(), tone };
}

export const LOCK_DURATIONS = [
  { minutes: 15, label: '15 min' },
  { minutes: 60, label: '1 hour' },
  { minutes: 240, label: '4 hours' },
  { minutes: 1440, label: '24 hours' },
] as const;
export const DEFAULT_LOCK_MINUTES = 60;

function validDate(textValue: string): Date | null {
  const at = new Date(textValue);
  return Number.isNaN(at.getTime()) ? null : at;
}

export function localDateTime(textValue: string): string {
  return validDate(textValue)?.toLocaleString() ?? textValue;
}

export function localTime(textValue: string): string {
  return validDate(textValue)?.toLocaleTimeString() ?? textValue;
}

/** "1h 30m (14:30:00)", "59m (…)", "releasing…", or the raw text of a date that is none. */
export function remainingText(autoClearUtc: string, now: Date): string {
  const at = validDate(autoClearUtc);
  if (at === null) return autoClearUtc;
  const left = at.getTime() - now.getTime();
  if (left <= 0) return 'releasing…';
  const m = Math.round(left / 60000);
  const amount = m >= 60 ? `${Math.floor(m / 60)}h ${m % 60}m` : `${m}m`;
  return `${amount} (${localTime(autoClearUtc)})`;
}

export const isOutstanding = (v: SecurityViolation) => v.clearedUtc === null;
export const lockoutOff = (v: SecurityViolation) => isOutstanding(v) && v.requiresLockout && !v.violationLockoutEnabled;

/** The red line: how many machines show a lockout now; several locks on one machine count once. */
export function lockedLine(list: readonly SecurityViolation[]): string | null {
  const machines = new Set(list.filter((v) => isOutstanding(v) && v.lockoutInEffect).map((v) => v.virtualMachineId));
  if (machines.size === 0) return null;
  return machines.size === 1
    ? '1 machine is showing a lockout notice right now.'
    : `${machines.size} machines are showing a lockout notice right now.`;
}

/** The amber line: violations that would lock, but the machine's lockout is off. */
export function lockoutOffLine(list: readonly SecurityViolation[]): string | null {
  const k = list.filter(lockoutOff).length;
  if (k === 0) return null;
  return k === 1
    ? '1 violation would show a full-screen notice, but Violation lockout is switched off for that machine.'
    : `${k} violations would show a full-screen notice, but Violation lockout is switched off for those machines.`;
}

export function whoText(v: SecurityViolation): string {
  return v.employeeName ?? v.windowsUser ?? 'Unidentified user';
}
