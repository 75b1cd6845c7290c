// How the filter card's text areas become lists and when the card counts as changed.
import type { FilterFields, ListKey } from './api';
import { LIST_KEYS } from './api';

export type ListTexts = Record<ListKey, string>;

/** Split at line breaks only, trimmed, empty lines dropped. */
export function splitLines(text: string): string[] {
  return text
    .split(/\r?\n|\r/)
    .map((line) => line.trim())
    .filter((line) => line !== '');
}

export function textsOf(fields: FilterFields): ListTexts {
  const out = {} as ListTexts;
  for (const key of LIST_KEYS) out[key] = fields[key].join('\n');
  return out;
}

/** Same entries, ignoring order, repeats and letter case. */
export function sameAsSet(a: readonly string[], b: readonly string[]): boolean {
  const left = new Set(a.map((v) => v.trim().toLowerCase()));
  const right = new Set(b.map((v) => v.trim().toLowerCase()));
  return left.size === right.size && [...left].every((v) => right.has(v));
}

export function cardChanged(saved: FilterFields, texts: ListTexts, mode: string, firmware: boolean): boolean {
  if (mode !== saved.enforcementMode || firmware !== saved.lockdownDisableFirmwareBoot) return true;
  return LIST_KEYS.some((key) => !sameAsSet(saved[key], splitLines(texts[key])));
}

/** Appends built-in entries the list lacks, comparing trimmed, lower-cased, without ".exe". */
export function withBuiltIns(list: readonly string[], builtIns: readonly string[]): string[] {
  const norm = (v: string) =>
    v
      .trim()
      .toLowerCase()
      .replace(/\.exe$/, '');
  const held = new Set(list.map(norm));
  return [...list, ...builtIns.filter((b) => !held.has(norm(b)))];
}

export const DESKTOP_EMAIL_APPS = [
  'outlook',
  'olk',
  'hxoutlook',
  'thunderbird',
  'betterbird',
  'mailspring',
  'mailclient',
  'mailbird',
  'postbox',
  'bluemail',
  'wlmail',
] as const;

export const EDITOR_DOMAIN = 'github.dev';
export const GIST_DOMAIN = 'gist.github.com';

/** The side-surface domains in neither list. */
export function missingSideSurfaces(blocked: readonly string[], allowed: readonly string[]): string[] {
  const held = new Set([...blocked, ...allowed].map((v) => v.trim().toLowerCase()));
  return [EDITOR_DOMAIN, GIST_DOMAIN].filter((d) => !held.has(d));
}
