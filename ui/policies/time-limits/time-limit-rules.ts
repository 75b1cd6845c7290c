// The pure rules of time limits: the form's checks, the texts of a duration and
// of a rule, and how full and which colour a usage bar is.
import type { ColourRole } from '../../core/colour-roles';
import type { LimitKind, LimitRepeat, TimeLimitRequest, TimeLimitRule, TimeLimitStatus } from './api';

export const LONGEST_DAILY_MINUTES = 1440;
export const LONGEST_ONCE_MINUTES = 43200;
/** At this share of the allowance a bar turns amber. */
export const NEARLY_USED_PERCENT = 80;

export const TARGET_MISSING = 'Enter a website or an app.';
export const MINUTES_NOT_WHOLE = 'The time must be a whole number of minutes, at least 1.';
export const DAILY_TOO_LONG = 'A daily limit can be at most 1440 minutes (a whole day).';
export const ONCE_TOO_LONG = 'A one-time limit can be at most 43200 minutes (30 days).';

/** The form's fields as typed. */
export interface LimitDraft {
  kind: LimitKind;
  target: string;
  label: string;
  minutes: string;
  repeat: LimitRepeat;
}

export const NEW_LIMIT_DRAFT: LimitDraft = { kind: 'Website', target: '', label: '', minutes: '10', repeat: 'Daily' };

export function draftOf(rule: TimeLimitRule): LimitDraft {
  return {
    kind: rule.kind,
    target: rule.target,
    label: rule.label ?? '',
    minutes: String(rule.allowanceMinutes),
    repeat: rule.repeat,
  };
}

export type DraftCheck = { ok: true; request: TimeLimitRequest } | { ok: false; message: string };

/** The first rule the draft breaks, in the order the form states them, else the request to send. */
export function checkDraft(draft: LimitDraft): DraftCheck {
  const target = draft.target.trim();
  if (target === '') return { ok: false, message: TARGET_MISSING };
  const minutes = Number(draft.minutes);
  if (draft.minutes.trim() === '' || !Number.isInteger(minutes) || minutes < 1) {
    return { ok: false, message: MINUTES_NOT_WHOLE };
  }
  if (draft.repeat === 'Daily' && minutes > LONGEST_DAILY_MINUTES) return { ok: false, message: DAILY_TOO_LONG };
  if (draft.repeat === 'Once' && minutes > LONGEST_ONCE_MINUTES) return { ok: false, message: ONCE_TOO_LONG };
  const label = draft.label.trim();
  return {
    ok: true,
    request: {
      kind: draft.kind,
      target,
      label: label === '' ? null : label,
      allowanceMinutes: minutes,
      repeat: draft.repeat,
    },
  };
}

/** "59 s", "5 min", "1 h", "1 h 1 min"; rounded, never below 0. */
export function durationText(seconds: number): string {
  const s = Math.max(0, Math.round(Number.isFinite(seconds) ? seconds : 0));
  if (s < 60) return `${s} s`;
  const m = Math.floor(s / 60);
  if (m < 60) return `${m} min`;
  const h = Math.floor(m / 60);
  const r = m % 60;
  return r === 0 ? `${h} h` : `${h} h ${r} min`;
}

/** "{label} ({target})" with a label, else the target. */
export function displayName(rule: Pick<TimeLimitRule, 'label' | 'target'>): string {
  return rule.label ? `${rule.label} (${rule.target})` : rule.target;
}

export function repeatText(repeat: LimitRepeat): string {
  return repeat === 'Daily' ? 'every day' : 'one time';
}

/** Used ÷ allowance as a percentage, at most 100; a zero allowance is full. */
export function usagePercent(status: Pick<TimeLimitStatus, 'secondsUsed' | 'allowanceSeconds'>): number {
  if (status.allowanceSeconds <= 0) return 100;
  return Math.min(100, Math.max(0, (status.secondsUsed / status.allowanceSeconds) * 100));
}

export function usageColour(status: TimeLimitStatus): ColourRole {
  if (!status.rule.enabled) return 'gray3';
  if (status.exhausted) return 'red';
  return usagePercent(status) >= NEARLY_USED_PERCENT ? 'amber' : 'blue';
}

export function formHint(repeat: LimitRepeat): string {
  const when =
    repeat === 'Daily'
      ? 'The time comes back every day at midnight (US Eastern).'
      : 'Once the time is used, it stays blocked until you restart the limit or give more time.';
  return `${when} Only time it is in front of the employee, with the computer in use, counts.`;
}

export interface QuickPick {
  label: string;
  target: string;
}

/** Offered in the form for each kind; picking one fills both target and label. */
export const QUICK_PICKS: Record<LimitKind, readonly QuickPick[]> = {
  Website: [
    { label: 'Gmail', target: 'mail.google.com' },
    { label: 'YouTube', target: 'www.youtube.com' },
    { label: 'WhatsApp Web', target: 'web.whatsapp.com' },
    { label: 'Facebook', target: 'www.facebook.com' },
    { label: 'Instagram', target: 'www.instagram.com' },
    { label: 'TikTok', target: 'www.tiktok.com' },
    { label: 'X / Twitter', target: 'x.com' },
    { label: 'Netflix', target: 'www.netflix.com' },
  ],
  App: [
    { label: 'Outlook', target: 'outlook' },
    { label: 'Teams', target: 'ms-teams' },
    { label: 'WhatsApp', target: 'whatsapp' },
    { label: 'Spotify', target: 'spotify' },
    { label: 'Discord', target: 'discord' },
    { label: 'Steam', target: 'steam' },
  ],
};

export const TARGET_PLACEHOLDER: Record<LimitKind, string> = { Website: 'www.example.com', App: 'notepad' };
