import { describe, expect, it } from 'vitest';
import type { PageId } from '../pages/page-id';
import { pageForPath, pathForPage, ROUTABLE_PAGES } from './routes';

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
