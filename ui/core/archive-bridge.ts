// The page side of the host commands. Inside the desktop host a start-up
// script defines window.varnelHost; in a plain browser it is absent and every
// operation fails with the same text.

export interface VarnelHost {
  invoke(command: string, args?: object): Promise<unknown>;
  invokeRaw(command: string, body: ArrayBuffer | Uint8Array | Blob, headers: Record<string, string>): Promise<unknown>;
}

declare global {
  interface Window {
    varnelHost?: VarnelHost;
  }
}

export const OUTSIDE_HOST = 'Saving to this computer needs the VarnelTeam desktop app.';
export const WRITE_PREFIX = 'Could not save a file to this computer: ';
export const ARCHIVE_PATH_HEADER = 'x-archive-path';
export const SAVE_FROM_SERVICE = 'archive_save_from_service';
/** The host's status for a failure of the download itself (its text is shown as it is). */
export const DOWNLOAD_FAILURE_STATUS = 502;

export interface ArchiveWriteResult {
  size: number;
  sha256: string;
  path: string;
}

/** One item for the host to fetch from the service and save. */
export interface ServiceSave {
  /** The item's path on the service; the host joins it to the origin it was built with. */
  downloadPath: string;
  relativePath: string;
  expectedSize: number | null;
  kind: 'Recording' | 'Screenshot';
  /** The page's current access token, sent by the host as a bearer token only. */
  accessToken: string | null;
}

/** What a check of the saved copies found, by path inside the archive folder. */
export interface VerifyReport {
  verified: string[];
  missing: string[];
  altered: string[];
  unlisted: string[];
  cancelled: boolean;
}

export interface VerifyProgress {
  running: boolean;
  filesDone: number;
  filesTotal: number;
  bytesDone: number;
  bytesTotal: number;
}

export interface ArchiveBridge {
  isAvailable(): boolean;
  getFolder(): Promise<string | null>;
  chooseFolder(): Promise<string | null>;
  clearFolder(): Promise<void>;
  freeSpace(): Promise<number>;
  deviceName(): Promise<string>;
  writeFile(relativePath: string, bytes: ArrayBuffer | Uint8Array | Blob): Promise<ArchiveWriteResult>;
  saveFromService(item: ServiceSave): Promise<ArchiveWriteResult>;
  /** Re-hashes every saved file against its folder's checksum list. */
  verifySavedFiles(): Promise<VerifyReport>;
  verifyProgress(): Promise<VerifyProgress>;
  cancelVerify(): Promise<void>;
  autostartEnabled(): Promise<boolean>;
  setAutostart(enabled: boolean): Promise<boolean>;
}

export class HostCommandError extends Error {
  readonly command: string;
  /** The status the host answered with, when the page must tell it apart (401). */
  readonly status: number | null;
  constructor(message: string, command: string, status: number | null = null) {
    super(message);
    this.name = 'HostCommandError';
    this.command = command;
    this.status = status;
  }
}

function statusOf(error: unknown): number | null {
  const status = error instanceof Error ? (error as Error & { status?: unknown }).status : undefined;
  return typeof status === 'number' ? status : null;
}

function fallbackText(command: string): string {
  return `the desktop app could not run ${command}`;
}

/** The host's error text, or the fallback naming the command when it gave none. */
function failureText(error: unknown, command: string): string {
  if (error instanceof Error && error.message !== '') return error.message;
  if (typeof error === 'string' && error !== '') return error;
  return fallbackText(command);
}

/** Percent-encodes like encodeURIComponent; a path that is not valid text is refused. */
export function encodeArchivePath(relativePath: string): string {
  try {
    return encodeURIComponent(relativePath);
  } catch {
    throw new Error('the file path is not valid text');
  }
}

export function createArchiveBridge(getHost: () => VarnelHost | null | undefined): ArchiveBridge {
  const host = (): VarnelHost => {
    const found = getHost();
    if (!found) throw new HostCommandError(OUTSIDE_HOST, '');
    return found;
  };

  // Results are checked so that a wrong answer is a failure, never a success.
  const run = async <T>(
    command: string,
    args: object | undefined,
    accept: (value: unknown) => value is T,
  ): Promise<T> => {
    const bridge = host();
    let value: unknown;
    try {
      value = args === undefined ? await bridge.invoke(command) : await bridge.invoke(command, args);
    } catch (error) {
      throw new HostCommandError(failureText(error, command), command);
    }
    if (!accept(value)) throw new HostCommandError(fallbackText(command), command);
    return value;
  };

  const isText = (v: unknown): v is string => typeof v === 'string';
  const isTextOrNothing = (v: unknown): v is string | null => v === null || typeof v === 'string';
  const isBoolean = (v: unknown): v is boolean => typeof v === 'boolean';
  const isCount = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v) && v >= 0;
  const isAnything = (_v: unknown): _v is unknown => true;
  const isNames = (v: unknown): v is string[] => Array.isArray(v) && v.every(isText);
  const isVerifyReport = (v: unknown): v is VerifyReport => {
    if (v === null || typeof v !== 'object') return false;
    const r = v as Record<string, unknown>;
    return (
      isNames(r['verified']) &&
      isNames(r['missing']) &&
      isNames(r['altered']) &&
      isNames(r['unlisted']) &&
      isBoolean(r['cancelled'])
    );
  };
  const isVerifyProgress = (v: unknown): v is VerifyProgress => {
    if (v === null || typeof v !== 'object') return false;
    const p = v as Record<string, unknown>;
    return (
      isBoolean(p['running']) &&
      isCount(p['filesDone']) &&
      isCount(p['filesTotal']) &&
      isCount(p['bytesDone']) &&
      isCount(p['bytesTotal'])
    );
  };
  const isWriteResult = (v: unknown): v is ArchiveWriteResult =>
    v !== null && typeof v === 'object' && isCount((v as Record<string, unknown>)['size']);

  return {
    isAvailable: () => Boolean(getHost()),
    getFolder: async () => (await run('archive_get_folder', undefined, isTextOrNothing)) ?? null,
    chooseFolder: async () => (await run('archive_choose_folder', undefined, isTextOrNothing)) ?? null,
    clearFolder: async () => {
      await run('archive_clear_folder', undefined, isAnything);
    },
    freeSpace: () => run('archive_free_space', undefined, isCount),
    deviceName: () => run('device_name', undefined, isText),
    autostartEnabled: () => run('autostart_get', undefined, isBoolean),
    setAutostart: (enabled) => run('autostart_set', { enabled }, isBoolean),
    verifySavedFiles: () => run('archive_verify', undefined, isVerifyReport),
    verifyProgress: () => run('archive_verify_progress', undefined, isVerifyProgress),
    cancelVerify: async () => {
      await run('archive_verify_cancel', undefined, isAnything);
    },
    async writeFile(relativePath, bytes) {
      const command = 'archive_write_file';
      const bridge = host();
      let header: string;
      try {
        header = encodeArchivePath(relativePath);
      } catch (error) {
        throw new HostCommandError(WRITE_PREFIX + failureText(error, command), command);
      }
      let value: unknown;
      try {
        value = await bridge.invokeRaw(command, bytes, { [ARCHIVE_PATH_HEADER]: header });
      } catch (error) {
        throw new HostCommandError(WRITE_PREFIX + failureText(error, command), command);
      }
      if (!isWriteResult(value)) throw new HostCommandError(WRITE_PREFIX + fallbackText(command), command);
      return value;
    },
    async saveFromService(item) {
      const command = SAVE_FROM_SERVICE;
      const bridge = host();
      const headers: Record<string, string> = { 'x-media-kind': item.kind };
      try {
        headers[ARCHIVE_PATH_HEADER] = encodeArchivePath(item.relativePath);
        headers['x-download-path'] = encodeArchivePath(item.downloadPath);
      } catch (error) {
        throw new HostCommandError(WRITE_PREFIX + failureText(error, command), command);
      }
      if (item.expectedSize !== null) headers['x-expected-size'] = String(item.expectedSize);
      if (item.accessToken !== null) headers['x-access-token'] = item.accessToken;
      let value: unknown;
      try {
        value = await bridge.invokeRaw(command, new Uint8Array(), headers);
      } catch (error) {
        const status = statusOf(error);
        // The service's own refusal or the download's text reach the page as they are;
        // the disk's failures read like a failed write.
        if (status === 401 || status === DOWNLOAD_FAILURE_STATUS) {
          throw new HostCommandError(failureText(error, command), command, status);
        }
        throw new HostCommandError(WRITE_PREFIX + failureText(error, command), command, status);
      }
      if (!isWriteResult(value)) throw new HostCommandError(WRITE_PREFIX + fallbackText(command), command);
      return value;
    },
  };
}

/** The page's bridge, looking the host up on every call. */
export const archiveBridge: ArchiveBridge = createArchiveBridge(() =>
  typeof window === 'undefined' ? undefined : window.varnelHost,
);

/** True when the page runs inside the desktop host. */
export function isInsideHost(): boolean {
  return archiveBridge.isAvailable();
}
