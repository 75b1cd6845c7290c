// Mapping a fleet of thousands in one go holds the page for tens of
// milliseconds; slices with a yield to the browser between them keep every
// task short, so typing and drawing go on while a large list comes in.
import { mapWorkstations, type ServiceMachineRecord, type Workstation } from './workstation';

export const SLICE_SIZE = 500;

type Yield = () => Promise<void>;

interface SchedulerLike {
  yield?: () => Promise<void>;
}

/** The browser's own yield where it has one (no timer clamping), else a timer. */
export const yieldToBrowser: Yield = () => {
  const scheduler = (globalThis as { scheduler?: SchedulerLike }).scheduler;
  if (typeof scheduler?.yield === 'function') return scheduler.yield();
  return new Promise((resolve) => setTimeout(resolve, 0));
};

/** The mapped list, or null when `abandoned` says the result is no longer wanted. */
export async function mapWorkstationsInSlices(
  records: readonly ServiceMachineRecord[],
  abandoned: () => boolean,
  pause: Yield = yieldToBrowser,
): Promise<Workstation[] | null> {
  const machines: Workstation[] = [];
  for (let start = 0; start < records.length; start += SLICE_SIZE) {
    if (start > 0) {
      await pause();
      if (abandoned()) return null;
    }
    machines.push(...mapWorkstations(records.slice(start, start + SLICE_SIZE)));
  }
  return machines;
}
