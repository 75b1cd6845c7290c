// The stand-in's test control of held installs and files: what an agent would
// send, and the timers run now or later than now.
import { control } from './stand-in';

export interface HeldInstall {
  id: string;
  processName: string;
}

export interface HeldFile {
  id: string;
  fileName: string;
}

export const approvals = {
  async holdInstall(fields: {
    virtualMachineId: string;
    processName: string;
    heldMinutesAgo?: number;
    snapshot?: boolean;
  }): Promise<HeldInstall> {
    return (await (await control('POST', 'approvals/install-requests', fields)).json()) as HeldInstall;
  },
  async holdFile(fields: {
    virtualMachineId: string;
    fileName: string;
    sizeBytes?: number;
    site?: string;
    snapshot?: boolean;
    status?: string;
  }): Promise<HeldFile> {
    return (await (await control('POST', 'approvals/file-transfer-requests', fields)).json()) as HeldFile;
  },
  /** Runs the timeouts as if `advanceMinutes` had passed. */
  async runTimers(advanceMinutes = 0): Promise<{ autoDenied: number; expired: number }> {
    return (await (await control('POST', 'approvals/run-timers', { advanceMinutes })).json()) as {
      autoDenied: number;
      expired: number;
    };
  },
  /** Replaces the machine's installed applications with `count` generated ones; answers how many are installed. */
  async setSoftware(virtualMachineId: string, count: number): Promise<number> {
    const answer = await control('POST', `approvals/vms/${encodeURIComponent(virtualMachineId)}/software`, { count });
    return ((await answer.json()) as { installed: number }).installed;
  },
};
