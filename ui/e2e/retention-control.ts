// The stand-in's retention controls as the retention end-to-end tests use them.
import { control } from './stand-in';

export const retention = {
  /** Adds `count` items of a kind to one machine (the fleet's first unless named), the newest `hoursOld` old. */
  async addAgedItems(
    kind: 'Recording' | 'Screenshot',
    count: number,
    options: { hoursOld?: number; saved?: boolean; vmId?: string } = {},
  ): Promise<{ added: number; vmId: string }> {
    const response = await control('POST', 'retention/aged-items', { kind, count, ...options });
    return (await response.json()) as { added: number; vmId: string };
  },
  /** The pace of the background deletions started from now on. */
  async setJobPace(batchSize: number, pauseMs: number): Promise<void> {
    await control('POST', 'retention/job-pace', { batchSize, pauseMs });
  },
  /** The next background deletion stops as failed after that many items. */
  async failNextJob(afterItems: number, error: string): Promise<void> {
    await control('POST', 'retention/fail-next-job', { afterItems, error });
  },
  /** Runs the cleanup now. */
  async sweep(): Promise<void> {
    await control('POST', 'retention/sweep');
  },
};
