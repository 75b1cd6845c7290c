// The service calls of the software and transfers tabs. Each wrapper raises the
// service's text, else its own fixed failure text.
import { positiveNumber, records, text, textOrNone, type Fields } from '../../core/request/fields';
import { callService, type RequestClient } from '../../core/request/service-call';

export const SOFTWARE_FAILED = 'Could not load the installed apps for this computer.';
export const INSTALLS_FAILED = 'Could not load the install requests for this computer.';
export const APPROVE_INSTALL_FAILED = 'Could not approve the install.';
export const DENY_INSTALL_FAILED = 'Could not deny the install.';
export const DAILY_FAILED = 'Could not load the daily software report.';
export const TRANSFERS_FAILED = "Could not load this computer's held files.";
export const APPROVE_FILE_FAILED = 'Could not approve the file.';
export const DENY_FILE_FAILED = 'Could not deny the file.';

export interface InstallRequest {
  id: string;
  virtualMachineId: string;
  processName: string;
  publisher: string | null;
  filePath: string | null;
  employeeName: string | null;
  windowsUser: string | null;
  createdUtc: string;
  screenshotRef: string | null;
}

export interface InstalledApp {
  id: string;
  name: string;
  publisher: string | null;
  version: string | null;
  firstSeenUtc: string;
  fromBaseline: boolean;
  removedUtc: string | null;
}

export interface DailySoftwareReport {
  date: string;
  installed: { name: string; publisher: string | null; version: string | null }[];
  removed: { name: string; publisher: string | null }[];
}

export type TransferStatus = 'Pending' | 'Approved' | 'Denied' | 'Expired' | 'Used';

export interface TransferRequest {
  id: string;
  virtualMachineId: string;
  /** As the service sent it: a status outside the five is kept and shown as it is. */
  status: string;
  fileName: string;
  sizeBytes: number;
  detectedType: string | null;
  site: string | null;
  sha256: string;
  employeeName: string | null;
  windowsUser: string | null;
  createdUtc: string;
  screenshotRef: string | null;
}

export type Decision = 'approve' | 'deny';

function readInstall(f: Fields): InstallRequest {
  return {
    id: text(f['id']),
    virtualMachineId: text(f['virtualMachineId']),
    processName: text(f['processName']),
    publisher: textOrNone(f['publisher']),
    filePath: textOrNone(f['filePath']),
    employeeName: textOrNone(f['employeeName']),
    windowsUser: textOrNone(f['windowsUser']),
    createdUtc: text(f['createdUtc']),
    screenshotRef: textOrNone(f['screenshotRef']),
  };
}

function readTransfer(f: Fields): TransferRequest {
  return {
    id: text(f['id']),
    virtualMachineId: text(f['virtualMachineId']),
    status: text(f['status']),
    fileName: text(f['fileName']),
    sizeBytes: positiveNumber(f['sizeBytes']),
    detectedType: textOrNone(f['detectedType']),
    site: textOrNone(f['site']),
    sha256: text(f['sha256']),
    employeeName: textOrNone(f['employeeName']),
    windowsUser: textOrNone(f['windowsUser']),
    createdUtc: text(f['createdUtc']),
    screenshotRef: textOrNone(f['screenshotRef']),
  };
}

const vmPath = (vmId: string, rest: string) => `/api/vms/${encodeURIComponent(vmId)}${rest}`;

export async function fetchPendingInstalls(
  client: RequestClient,
  vmId: string,
  signal?: AbortSignal,
): Promise<InstallRequest[]> {
  const reply = await callService(client, vmPath(vmId, '/install-requests?status=Pending'), INSTALLS_FAILED, {
    signal,
  });
  return records(await reply.array()).map(readInstall);
}

export async function fetchInstalledApps(
  client: RequestClient,
  vmId: string,
  signal?: AbortSignal,
): Promise<InstalledApp[]> {
  const reply = await callService(client, vmPath(vmId, '/software'), SOFTWARE_FAILED, { signal });
  return records(await reply.array()).map((f) => ({
    id: text(f['id']),
    name: text(f['name']),
    publisher: textOrNone(f['publisher']),
    version: textOrNone(f['version']),
    firstSeenUtc: text(f['firstSeenUtc']),
    fromBaseline: f['fromBaseline'] === true,
    removedUtc: textOrNone(f['removedUtc']),
  }));
}

export async function fetchDailyReport(
  client: RequestClient,
  vmId: string,
  signal?: AbortSignal,
): Promise<DailySoftwareReport> {
  const reply = await callService(client, vmPath(vmId, '/software/daily'), DAILY_FAILED, { signal });
  const body = await reply.object();
  return {
    date: text(body['date']),
    installed: records(body['installed']).map((f) => ({
      name: text(f['name']),
      publisher: textOrNone(f['publisher']),
      version: textOrNone(f['version']),
    })),
    removed: records(body['removed']).map((f) => ({ name: text(f['name']), publisher: textOrNone(f['publisher']) })),
  };
}

export async function decideInstall(client: RequestClient, id: string, decision: Decision): Promise<void> {
  const failure = decision === 'approve' ? APPROVE_INSTALL_FAILED : DENY_INSTALL_FAILED;
  await callService(client, `/api/install-requests/${encodeURIComponent(id)}/${decision}`, failure, {
    method: 'POST',
  });
}

export async function fetchTransfers(
  client: RequestClient,
  vmId: string,
  signal?: AbortSignal,
): Promise<TransferRequest[]> {
  const reply = await callService(client, vmPath(vmId, '/file-transfer-requests'), TRANSFERS_FAILED, { signal });
  return records(await reply.array()).map(readTransfer);
}

/** The request as the service holds it after the decision. */
export async function decideTransfer(client: RequestClient, id: string, decision: Decision): Promise<TransferRequest> {
  const failure = decision === 'approve' ? APPROVE_FILE_FAILED : DENY_FILE_FAILED;
  const reply = await callService(
    client,
    `/api/file-transfer-requests/${encodeURIComponent(id)}/${decision}`,
    failure,
    {
      method: 'POST',
    },
  );
  return readTransfer(await reply.object());
}
