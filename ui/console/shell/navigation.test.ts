import { describe, expect, it } from 'vitest';
import { memoryAddressBar } from './fake-shell-services';
import { correctedPage, createNavigation } from './navigation';

describe('choosing pages', () => {
  it('adds a history entry with the page’s address', () => {
    const address = memoryAddressBar('/');
    const navigation = createNavigation(address.bar);
    navigation.choose('recordings');
    expect(navigation.getSnapshot()).toBe('recordings');
    expect(address.entries).toEqual(['/', '/recordings']);
  });

  it.each([
    ['the current page', '/logs', 'logs'],
    ['the dashboard at the root', '/', 'dashboard'],
    ['the dashboard at an unknown address', '/nowhere', 'dashboard'],
    ['the dashboard at its own id', '/dashboard', 'dashboard'],
  ] as const)('choosing %s adds no entry', (_, start, page) => {
    const address = memoryAddressBar(start);
    const navigation = createNavigation(address.bar);
    navigation.choose(page);
    expect(address.entries).toEqual([start]);
  });

  it('VarnelDNS gets its address from the sidebar, and choosing it again adds nothing', () => {
    const address = memoryAddressBar('/');
    const navigation = createNavigation(address.bar);
    navigation.choose('varneldns');
    navigation.choose('varneldns');
    expect(address.entries).toEqual(['/', '/varneldns']);
    expect(navigation.getSnapshot()).toBe('varneldns');
  });

  it('back and forward set the page from the address', () => {
    const address = memoryAddressBar('/');
    const navigation = createNavigation(address.bar);
    navigation.choose('vms');
    navigation.choose('logs');
    address.back();
    expect(navigation.getSnapshot()).toBe('vms');
    address.back();
    expect(navigation.getSnapshot()).toBe('dashboard');
    address.forward();
    expect(navigation.getSnapshot()).toBe('vms');
  });

  it('going back to the VarnelDNS address opens the Dashboard', () => {
    const address = memoryAddressBar('/');
    const navigation = createNavigation(address.bar);
    navigation.choose('varneldns');
    navigation.choose('logs');
    address.back();
    expect(navigation.getSnapshot()).toBe('dashboard');
  });

  it('stops following the history once disposed', () => {
    const address = memoryAddressBar('/');
    const navigation = createNavigation(address.bar);
    navigation.choose('vms');
    navigation.dispose();
    address.back();
    expect(navigation.getSnapshot()).toBe('vms');
  });
});

describe('other changes', () => {
  it('replace the current entry instead of adding one', () => {
    const address = memoryAddressBar('/');
    const navigation = createNavigation(address.bar);
    navigation.redirect('employees');
    expect(address.entries).toEqual(['/employees']);
    expect(navigation.getSnapshot()).toBe('employees');
  });

  it('leave an address that already names the page alone', () => {
    const address = memoryAddressBar('/recordings');
    const navigation = createNavigation(address.bar);
    navigation.redirect('recordings');
    expect(address.entries).toEqual(['/recordings']);
  });

  it('tell subscribers about a new page only', () => {
    const navigation = createNavigation(memoryAddressBar('/').bar);
    let calls = 0;
    navigation.subscribe(() => calls++);
    navigation.redirect('dashboard');
    navigation.choose('vms');
    expect(calls).toBe(1);
  });
});

describe('the allowed-pages rule', () => {
  it.each([
    ['an allowed page stays', 'recordings', ['employees', 'recordings'], null],
    ['a page outside the list moves to the first allowed', 'dashboard', ['employees', 'recordings'], 'employees'],
    ['an empty list changes nothing', 'settings', [], null],
  ] as const)('%s', (_, current, allowed, next) => {
    expect(correctedPage(current, allowed)).toBe(next);
  });
});
