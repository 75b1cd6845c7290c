import { describe, expect, it } from 'vitest';
import { fileFacts, isNewApp, shortDigest, sizeText, transferChip, whoText } from './approval-texts';
import { installedOnly, searchApps } from './installed-app-search';
import type { InstalledApp } from './api';

describe('size texts', () => {
  it.each([
    [0, '0 B'],
    [1023, '1023 B'],
    [1024, '1.0 KB'],
    [1536, '1.5 KB'],
    [1048575, '1024.0 KB'],
    [1048576, '1.0 MB'],
    [5 * 1048576 + 104858, '5.1 MB'],
    [1073741823, '1024.0 MB'],
    [1073741824, '1.00 GB'],
    [1.5 * 1073741824 + 10737418, '1.51 GB'],
  ])('%d bytes read %s', (bytes, expected) => {
    expect(sizeText(bytes)).toBe(expected);
  });

  it.each([
    [{ sizeBytes: 1536, detectedType: 'zip', site: 'mega.nz' }, '1.5 KB · zip · to mega.nz'],
    [{ sizeBytes: 1536, detectedType: null, site: 'mega.nz' }, '1.5 KB · to mega.nz'],
    [{ sizeBytes: 12, detectedType: '7z', site: null }, '12 B · 7z'],
    [{ sizeBytes: 12, detectedType: null, site: null }, '12 B'],
  ])('the facts of %o read %s', (file, expected) => {
    expect(fileFacts(file)).toBe(expected);
  });
});

describe('the "new" mark', () => {
  const now = new Date('2026-12-16T12:00:00.000Z');
  const hoursAgo = (h: number) => new Date(now.getTime() - h * 3600_000).toISOString();
  it.each([
    ['35 h ago, after the baseline', false, hoursAgo(35), true],
    ['37 h ago, after the baseline', false, hoursAgo(37), false],
    ['exactly 36 h ago', false, hoursAgo(36), false],
    ['a minute ago', false, hoursAgo(1 / 60), true],
    ['35 h ago, from the baseline', true, hoursAgo(35), false],
    ['a minute ago, from the baseline', true, hoursAgo(1 / 60), false],
    ['an unreadable time', false, 'yesterday', false],
  ])('%s: %s', (_name, fromBaseline, firstSeenUtc, expected) => {
    expect(isNewApp({ fromBaseline, firstSeenUtc }, now)).toBe(expected);
  });
});

describe('who held a request', () => {
  it.each([
    [{ employeeName: 'Ann Lee', windowsUser: 'CONTOSO\\ann' }, 'Ann Lee'],
    [{ employeeName: null, windowsUser: 'CONTOSO\\ann' }, 'CONTOSO\\ann'],
    [{ employeeName: null, windowsUser: null }, 'Someone'],
  ])('%o is %s', (request, expected) => {
    expect(whoText(request)).toBe(expected);
  });

  it('shows the first 16 characters of the digest', () => {
    const digest = '0123456789abcdef'.repeat(4).replace(/^0/, 'f');
    expect(shortDigest(digest)).toBe(`SHA-256 ${digest.slice(0, 16)}…`);
  });
});

describe('status chips of held files', () => {
  it.each([
    ['Pending', 'waiting', 'amber'],
    ['Approved', 'approved', 'green'],
    ['Denied', 'denied', 'red'],
    ['Expired', 'expired', 'gray3'],
    ['Used', 'sent', 'blue'],
    ['Quarantined', 'Quarantined', 'gray3'],
  ])('%s reads "%s" in %s', (status, label, colour) => {
    expect(transferChip(status)).toEqual({ label, colour });
  });
});

describe('searching the installed apps', () => {
  const app = (name: string, publisher: string | null, removedUtc: string | null = null): InstalledApp => ({
    id: name,
    name,
    publisher,
    version: '1.0',
    firstSeenUtc: '2026-01-01T00:00:00Z',
    fromBaseline: true,
    removedUtc,
  });
  const apps = installedOnly([
    app('Google Chrome', 'Google LLC'),
    app('Slack', 'Slack Technologies Inc.'),
    app('Google Drive', null),
    app('Old Tool', 'Google LLC', '2026-02-01T00:00:00Z'),
  ]);
  it.each([
    ['', ['Google Chrome', 'Slack', 'Google Drive']],
    ['   ', ['Google Chrome', 'Slack', 'Google Drive']],
    ['google', ['Google Chrome', 'Google Drive']],
    ['  GOOGLE llc ', ['Google Chrome']],
    ['technologies', ['Slack']],
    ['old tool', []],
    ['zzz', []],
  ])('"%s" keeps %o', (search, expected) => {
    expect(searchApps(apps, search).map((a) => a.name)).toEqual(expected);
  });
});
