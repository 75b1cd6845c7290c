// The add row of the categorisation rules: the fields a rule matches, and what
// the row accepts.
import { characterCount } from '../../core/format/character-count';
import type { RuleCategory, RuleField } from './api';

export const RULE_FIELDS: readonly { field: RuleField; label: string; placeholder: string }[] = [
  { field: 'Application', label: 'Application', placeholder: 'e.g. devenv, chrome' },
  { field: 'WindowTitle', label: 'Window title', placeholder: 'e.g. Pull request' },
  { field: 'Url', label: 'URL', placeholder: 'not yet reported by the agent' },
];

export const RULE_CATEGORIES: readonly RuleCategory[] = ['Productive', 'Neutral', 'Unproductive'];

export const PATTERN_TOO_SHORT = 'A pattern must be at least 2 characters.';

export function fieldLabel(field: RuleField): string {
  return RULE_FIELDS.find((f) => f.field === field)?.label ?? field;
}

export function fieldPlaceholder(field: RuleField): string {
  return RULE_FIELDS.find((f) => f.field === field)?.placeholder ?? '';
}

/** The refusal for a pattern, or null when it may be added. */
export function patternProblem(pattern: string): string | null {
  return characterCount(pattern.trim()) < 2 ? PATTERN_TOO_SHORT : null;
}

/** The priority field's value: a whole number, and 0 for anything that is not a number. */
export function priorityOf(entry: string): number {
  const value = Number(entry.trim());
  return entry.trim() !== '' && Number.isFinite(value) ? Math.trunc(value) : 0;
}
