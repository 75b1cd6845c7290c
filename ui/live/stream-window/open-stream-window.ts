// Opens a machine's live session window: in the desktop host it takes the
// place of the console, in a browser it is a window of its own per machine.
import { streamWindowAddress, type StreamedMachine } from './stream-address';

export interface WindowOpener {
  address(): string;
  isInsideHost(): boolean;
  navigate(address: string): void;
  open(address: string, target: string, features: string): void;
}

export const STREAM_WINDOW_FEATURES = 'noopener,noreferrer';

export function streamWindowName(vmId: string): string {
  return `varnelpro-stream-${vmId}`;
}

export function openStreamWindow(machine: StreamedMachine, opener: WindowOpener): void {
  const address = streamWindowAddress(opener.address(), machine);
  if (opener.isInsideHost()) opener.navigate(address);
  else opener.open(address, streamWindowName(machine.id), STREAM_WINDOW_FEATURES);
}
