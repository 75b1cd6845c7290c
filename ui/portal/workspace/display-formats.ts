// How the workspace writes times, shares, names and counts.
import { avatarPair, type AvatarPair } from '../../core/format/avatar-colours';

function wholeSeconds(seconds: number): number {
  return Number.isFinite(seconds) ? Math.max(0, Math.round(seconds)) : 0;
}

/** "1h 5m", "4m 10s" or "9s". */
export function formatDuration(seconds: number): string {
  const s = wholeSeconds(seconds);
  const h = Math.floor(s / 3600);
  const m = Math.floor((s % 3600) / 60);
  if (h > 0) return `${h}h ${m}m`;
  if (m > 0) return `${m}m ${s % 60}s`;
  return `${s}s`;
}

const two = (n: number) => String(n).padStart(2, '0');

/** "HH:MM:SS"; hours past 99 keep all their digits. */
export function formatTimer(seconds: number): string {
  const s = Number.isFinite(seconds) ? Math.max(0, Math.floor(seconds)) : 0;
  return `${two(Math.floor(s / 3600))}:${two(Math.floor((s % 3600) / 60))}:${two(s % 60)}`;
}

export function percentOf(part: number, total: number): number {
  return total > 0 ? Math.round((part / total) * 100) : 0;
}

/** The first letters of the first and the last word; "?" for no name. */
export function employeeInitials(name: string | null | undefined): string {
  const words = (name ?? '')
    .trim()
    .split(/\s+/)
    .filter((w) => w !== '');
  const first = words[0];
  if (first === undefined) return '?';
  const letter = (word: string) => String.fromCodePoint(word.codePointAt(0) as number).toUpperCase();
  const last = words[words.length - 1] as string;
  return words.length === 1 ? letter(first) : letter(first) + letter(last);
}

export interface ApplicationTile {
  letter: string;
  pair: AvatarPair;
}

/** An application's letter, on a colour pair that stays the application's. */
export function applicationTile(name: string): ApplicationTile {
  const first = name.codePointAt(0);
  const letter = first === undefined ? '?' : String.fromCodePoint(first).toUpperCase();
  return { letter, pair: avatarPair(name) };
}

export function unreadBadgeText(count: number): string {
  return count > 99 ? '99+' : String(count);
}

export function formatToday(now: Date): string {
  return now.toLocaleDateString(undefined, { weekday: 'long', month: 'long', day: 'numeric' });
}
