// A screenshot's capture time as the page shows it.
import { formatInstant, parseInstant } from '../../core/local-date-time';

// Screenshots come a second apart: the time alone carries the seconds to tell them apart.
const timeFormat = new Intl.DateTimeFormat(undefined, { timeStyle: 'medium' });

/** Local date and time; the text itself when it is no instant. */
export function captureDateTime(capturedUtc: string): string {
  return formatInstant(capturedUtc) ?? capturedUtc;
}

/** Local time of day with seconds. */
export function captureTime(capturedUtc: string): string {
  const ms = parseInstant(capturedUtc);
  return Number.isNaN(ms) ? capturedUtc : timeFormat.format(ms);
}
