// What the page and its drawer need from outside: the service, the clipboard,
// the file download and the clock. Tests pass their own.
import { apiClient } from '../../core/api-client';
import { API_ORIGIN } from '../../core/config';
import type { Client } from './api';
import { systemClipboard, type ClipboardWriter } from './clipboard';
import { downloadPfx } from './pfx-download';

export interface MachineServices {
  client: Client;
  clipboard: ClipboardWriter;
  download(pfxBase64: string, fileName: string): void;
  now(): number;
  /** The service's address, shown for the installer. */
  apiOrigin: string;
  /** How often the drawer asks who is watching the machine. */
  presenceIntervalMs: number;
}

export const PRESENCE_INTERVAL_MS = 5_000;

export const defaultMachineServices: MachineServices = {
  client: apiClient,
  clipboard: systemClipboard,
  download: (pfxBase64, fileName) => downloadPfx(pfxBase64, fileName),
  now: () => Date.now(),
  apiOrigin: API_ORIGIN,
  presenceIntervalMs: PRESENCE_INTERVAL_MS,
};
