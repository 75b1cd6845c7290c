import { describe, expect, it } from 'vitest';
import { CONSOLE_PAGES, type PageId } from '../../core/permissions';
import { pageForPath, pageTitle, pathForPage, ROUTABLE_PAGES, searchEnabled } from './routes';

describe('the page for an address', () => {
  it.each([
    ['/', 'dashboard'],
    ['', 'dashboard'],
    ['/recordings', 'recordings'],
    ['//recordings', 'recordings'],
    ['/recordings/', 'recordings'],
    ['/recordings/2024', 'recordings'],
    ['/logs', 'logs'],
    ['/varneldns', 'dashboard'],
    ['/dashboard', 'dashboard'],
    ['/nowhere', 'dashboard'],
    ['/Recordings', 'dashboard'],
    ['/employee', 'dashboard'],
    ['/admins', 'admins'],
  ])('%j opens %s', (path, page) => {
    expect(pageForPath(path)).toBe(page);
  });
});

describe('the address of a page', () => {
  it.each<[PageId, string]>([
    ['dashboard', '/'],
    ['live', '/live'],
    ['settings', '/settings'],
    ['varneldns', '/varneldns'],
  ])('%s is at %s', (page, path) => {
    expect(pathForPage(page)).toBe(path);
  });

  it('every routable page comes back from its own address', () => {
    expect(ROUTABLE_PAGES).toHaveLength(13);
    for (const page of ROUTABLE_PAGES) expect(pageForPath(pathForPage(page))).toBe(page);
  });
});

describe('titles and search', () => {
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
    ['messages', 'messages'],
    ['recordings', 'recordings'],
    ['screenshots', 'screenshots'],
    ['policies', 'policies'],
    ['varneldns', 'varneldns'],
  ])('%s is titled %j', (page, title) => {
    expect(pageTitle(page)).toBe(title);
  });

  it('search works on the dashboard, machines and employees only', () => {
    const enabled = CONSOLE_PAGES.map((page) => page.id).filter(searchEnabled);
    expect(enabled).toEqual(['dashboard', 'vms', 'employees']);
  });
});
