// Readers for the members of a service's JSON answer. Each takes whatever the
// service sent and answers the typed value, or the neutral one when the member
// is missing or of another kind.

/** A JSON object's members. */
export type Fields = Record<string, unknown>;

/** A JSON object, not an array and not null. */
export function isFields(value: unknown): value is Fields {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

/** A member of an object (or of an array, by name); nothing for any other value. */
export function member(body: unknown, name: string): unknown {
  return body !== null && typeof body === 'object' ? (body as Fields)[name] : undefined;
}

export function text(value: unknown): string {
  return typeof value === 'string' ? value : '';
}

/** A text that says something, else none. */
export function textOrNone(value: unknown): string | null {
  return typeof value === 'string' && value !== '' ? value : null;
}

/** A finite number, else 0. */
export function finiteNumber(value: unknown): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : 0;
}

/** A finite number above 0, else 0: counts, sizes and durations. */
export function positiveNumber(value: unknown): number {
  return typeof value === 'number' && Number.isFinite(value) && value > 0 ? value : 0;
}

/** The entries of a list that are objects; anything but a list is an empty one. */
export function records(value: unknown): Fields[] {
  if (!Array.isArray(value)) return [];
  return (value as unknown[]).filter((item): item is Fields => item !== null && typeof item === 'object');
}
