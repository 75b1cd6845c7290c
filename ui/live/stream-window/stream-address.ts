// The live session window's address: what it says about the workstation, and
// the addresses the window opens and returns to.

export const NO_VM_NAME = 'this VM';

export interface StreamAddress {
  vmId: string | null;
  vmName: string;
  employee: string;
}

/** The workstation named by the window's address. */
export function readStreamAddress(address: string): StreamAddress {
  const query = new URL(address).searchParams;
  const vmId = query.get('vmId');
  return {
    vmId: vmId === null || vmId === '' ? null : vmId,
    vmName: query.get('vmName') || NO_VM_NAME,
    employee: query.get('employee') ?? '',
  };
}

/** The page's address without its query and fragment: the console. */
export function consoleAddress(address: string): string {
  const url = new URL(address);
  url.search = '';
  url.hash = '';
  return url.toString();
}

/**
 * The same view in the web console: the desktop host's own origin means nothing to a
 * browser, so the path and query move to the origin where the web console is served.
 */
export function webConsoleAddress(address: string, webConsoleOrigin: string): string {
  const url = new URL(address);
  return new URL(url.pathname + url.search, webConsoleOrigin + '/').toString();
}

export interface StreamedMachine {
  id: string;
  vm: string;
  employee: string;
}

/** The live session window's address for a machine, made from the page's own. */
export function streamWindowAddress(address: string, machine: StreamedMachine): string {
  const url = new URL(address);
  url.search = '';
  url.hash = '';
  url.searchParams.set('view', 'stream');
  url.searchParams.set('vmId', machine.id);
  url.searchParams.set('vmName', machine.vm);
  url.searchParams.set('employee', machine.employee);
  return url.toString();
}

export function windowTitle(vmName: string): string {
  return `Live — ${vmName} · VarnelTeam`;
}
