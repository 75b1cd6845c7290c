import { describe, expect, it } from 'vitest';
import { allowedPages, TAB_KEYS, type TabPermission } from '../../core/permissions';
import { PAGE_MANIFEST, pageRow } from './page-manifest';
import type { PageId } from './page-id';

const none = (tab: string): TabPermission => ({ tab, level: 'None' });
const ALL_TABS_NONE = TAB_KEYS.map((t) => none(t.key));

describe('allowed pages', () => {
  it.each([
    ['no role: no pages', null, null, []],
    ['an unknown role: no pages', 'Auditor', null, []],
    [
      'Super Administrator without tab permissions: all fourteen',
      'SuperAdministrator',
      null,
      [
        'dashboard',
        'live',
        'vms',
        'employees',
        'messages',
        'recordings',
        'screenshots',
        'security',
        'logs',
        'analytics',
        'admins',
        'policies',
        'varneldns',
        'settings',
      ],
    ],
    [
      'Administrator without tab permissions',
      'Administrator',
      null,
      ['dashboard', 'live', 'employees', 'recordings', 'screenshots', 'logs', 'analytics', 'policies', 'varneldns'],
    ],
    [
      'Read-Only Monitor without tab permissions',
      'ReadOnlyMonitor',
      null,
      ['employees', 'recordings', 'screenshots', 'logs', 'analytics'],
    ],
    [
      'an empty permission list means the role alone',
      'ReadOnlyMonitor',
      [],
      ['employees', 'recordings', 'screenshots', 'logs', 'analytics'],
    ],
    [
      'a Read-Only Monitor with Logs at None sees Employees, Recordings, Screenshots and Analytics only',
      'ReadOnlyMonitor',
      [none('Logs')],
      ['employees', 'recordings', 'screenshots', 'analytics'],
    ],
    [
      'an Administrator with every tab at None still sees Dashboard, Screenshots and VarnelDNS',
      'Administrator',
      ALL_TABS_NONE,
      ['dashboard', 'screenshots', 'varneldns'],
    ],
    [
      'a Super Administrator with every tab at None keeps the pages without a tab key',
      'SuperAdministrator',
      ALL_TABS_NONE,
      ['dashboard', 'messages', 'screenshots', 'varneldns'],
    ],
    [
      'VirtualMachines at ReadWrite does not widen an Administrator',
      'Administrator',
      [{ tab: 'VirtualMachines', level: 'ReadWrite' }],
      ['dashboard', 'live', 'employees', 'recordings', 'screenshots', 'logs', 'analytics', 'policies', 'varneldns'],
    ],
    [
      'a tab key missing from a non-empty list leaves its page visible',
      'Administrator',
      [{ tab: 'Employees', level: 'ReadOnly' }, none('Policies')],
      ['dashboard', 'live', 'employees', 'recordings', 'screenshots', 'logs', 'analytics', 'varneldns'],
    ],
    [
      'ReadOnly and ReadWrite do not remove pages',
      'ReadOnlyMonitor',
      [
        { tab: 'Logs', level: 'ReadOnly' },
        { tab: 'Recordings', level: 'ReadWrite' },
      ],
      ['employees', 'recordings', 'screenshots', 'logs', 'analytics'],
    ],
    [
      'an unknown tab key at None changes nothing',
      'ReadOnlyMonitor',
      [none('Printers')],
      ['employees', 'recordings', 'screenshots', 'logs', 'analytics'],
    ],
  ] as [string, string | null, TabPermission[] | null, string[]][])('%s', (_name, role, permissions, expected) => {
    expect(allowedPages(PAGE_MANIFEST, role, permissions)).toEqual(expected);
  });
});

describe('the manifest', () => {
  it('has fourteen pages with unique ids and ten tab keys, each used by exactly one page', () => {
    expect(PAGE_MANIFEST).toHaveLength(14);
    expect(new Set(PAGE_MANIFEST.map((p) => p.id)).size).toBe(14);
    expect(TAB_KEYS).toHaveLength(10);
    for (const { key } of TAB_KEYS) expect(PAGE_MANIFEST.filter((p) => p.tab === key)).toHaveLength(1);
  });

  it('every page has a title of its own, not its id', () => {
    for (const row of PAGE_MANIFEST) {
      expect(row.title, row.id).not.toBe('');
      expect(row.title, row.id).not.toBe(row.id);
    }
  });

  it.each<[PageId, string]>([
    ['dashboard', 'Dashboard'],
    ['live', 'Live Monitoring'],
    ['vms', 'Virtual Machines'],
    ['employees', 'Employees'],
    ['security', 'Security Center'],
    ['logs', 'Activity Logs'],
    ['analytics', 'Analytics'],
    ['admins', 'Administrators'],
    ['settings', 'Settings'],
    ['messages', 'Messages'],
    ['recordings', 'Recordings'],
    ['screenshots', 'Screenshots'],
    ['policies', 'Policies'],
    ['varneldns', 'VarnelDNS'],
  ])('%s is titled %j', (page, title) => {
    expect(pageRow(page).title).toBe(title);
  });

  it('search works on the dashboard, machines, employees, recordings and screenshots only', () => {
    const enabled = PAGE_MANIFEST.filter((row) => row.searchable).map((row) => row.id);
    expect(enabled).toEqual(['dashboard', 'vms', 'employees', 'recordings', 'screenshots']);
  });
});
