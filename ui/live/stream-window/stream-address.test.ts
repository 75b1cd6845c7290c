import { describe, expect, it, vi } from 'vitest';
import { openStreamWindow, type WindowOpener } from './open-stream-window';
import {
  consoleAddress,
  readStreamAddress,
  streamWindowAddress,
  webConsoleAddress,
  windowTitle,
} from './stream-address';

describe("the window's address", () => {
  it.each([
    ['http://app/?view=stream&vmId=vm-7&vmName=PC-7&employee=Ada', { vmId: 'vm-7', vmName: 'PC-7', employee: 'Ada' }],
    ['http://app/?view=stream&vmId=vm-7', { vmId: 'vm-7', vmName: 'this VM', employee: '' }],
    ['http://app/?view=stream&vmName=PC-7', { vmId: null, vmName: 'PC-7', employee: '' }],
    ['http://app/?view=stream&vmId=&vmName=', { vmId: null, vmName: 'this VM', employee: '' }],
  ])('%s', (address, expected) => {
    expect(readStreamAddress(address)).toEqual(expected);
  });

  it('the console address drops the query and the fragment', () => {
    expect(consoleAddress('http://app/console/?view=stream&vmId=1#top')).toBe('http://app/console/');
  });

  it('the title names the machine', () => {
    expect(windowTitle('PC-7')).toBe('Live — PC-7 · VarnelTeam');
  });
});

describe('opening a machine live', () => {
  const machine = { id: 'vm 7', vm: 'PC-7 & co', employee: 'Ada Lovelace' };

  it('the address replaces the whole query and carries the names', () => {
    const address = streamWindowAddress('http://app/vms?search=x&view=employee#drawer', machine);
    const url = new URL(address);
    expect(url.origin + url.pathname).toBe('http://app/vms');
    expect(url.hash).toBe('');
    expect([...url.searchParams]).toEqual([
      ['view', 'stream'],
      ['vmId', 'vm 7'],
      ['vmName', 'PC-7 & co'],
      ['employee', 'Ada Lovelace'],
    ]);
    expect(readStreamAddress(address)).toEqual({ vmId: 'vm 7', vmName: 'PC-7 & co', employee: 'Ada Lovelace' });
  });

  function opener(insideHost: boolean) {
    return {
      address: () => 'http://app/vms?x=1',
      isInsideHost: () => insideHost,
      navigate: vi.fn<WindowOpener['navigate']>(),
      open: vi.fn<WindowOpener['open']>(),
    };
  }
  const expected = 'http://app/vms?view=stream&vmId=vm+7&vmName=PC-7+%26+co&employee=Ada+Lovelace';

  it('inside the desktop host the window itself goes to the live view', () => {
    const host = opener(true);
    openStreamWindow(machine, host);
    expect(host.navigate.mock.calls).toEqual([[expected]]);
    expect(host.open).not.toHaveBeenCalled();
  });

  it('in a browser it opens a window named for the machine', () => {
    const browser = opener(false);
    openStreamWindow(machine, browser);
    expect(browser.open.mock.calls).toEqual([[expected, 'varnelpro-stream-vm 7', 'noopener,noreferrer']]);
    expect(browser.navigate).not.toHaveBeenCalled();
  });
});

describe('the same view in the web console', () => {
  it.each([
    [
      'the host page moves to the web console',
      'varnelteam://localhost/?view=stream&vmId=7&vmName=WS%201&employee=Ada',
      'https://console.varnel.test/?view=stream&vmId=7&vmName=WS%201&employee=Ada',
    ],
    [
      'a fragment stays behind',
      'varnelteam://localhost/?view=stream&vmId=7#x',
      'https://console.varnel.test/?view=stream&vmId=7',
    ],
    [
      'a path is kept',
      'http://app/console?view=stream&vmId=7',
      'https://console.varnel.test/console?view=stream&vmId=7',
    ],
  ])('%s', (_name, address, expected) => {
    expect(webConsoleAddress(address, 'https://console.varnel.test')).toBe(expected);
  });
});
