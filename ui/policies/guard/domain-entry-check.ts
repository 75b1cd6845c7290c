// The check of typed website entries: malformed ones block a save, look-alikes of
// well-known sites only warn.

/** The main web domains of sites whose look-alikes are worth a warning, in order. */
export const LOOK_ALIKE_REFERENCES = [
  'youtube.com',
  'facebook.com',
  'instagram.com',
  'twitter.com',
  'x.com',
  'tiktok.com',
  'reddit.com',
  'netflix.com',
  'whatsapp.com',
  'telegram.org',
  'discord.com',
  'twitch.tv',
  'pinterest.com',
  'fiverr.com',
  'upwork.com',
  'freelancer.com',
  'linkedin.com',
  'snapchat.com',
  'spotify.com',
  'amazon.com',
  'ebay.com',
  'poki.com',
  'roblox.com',
  'steampowered.com',
  '9gag.com',
] as const;

export interface DomainFinding {
  entry: string;
  message: string;
}

export interface DomainCheck {
  malformed: DomainFinding[];
  lookAlikes: DomainFinding[];
}

const SCHEME = /^[a-z][a-z0-9+.-]*:\/\//i;
const HOST_CHARS = /^[a-z0-9.-]+$/;

/** The host an entry names, lower-cased: scheme, leading dot, path, user and port removed. */
export function hostOf(entry: string): string {
  let host = entry.replace(SCHEME, '');
  if (host.startsWith('.')) host = host.slice(1);
  for (const cut of ['/', '@', ':']) host = host.split(cut)[0] ?? '';
  return host.toLowerCase();
}

/** Insertions, deletions and substitutions each cost 1; stops early above `limit`. */
export function editDistance(a: string, b: string, limit = Infinity): number {
  if (Math.abs(a.length - b.length) > limit) return limit + 1;
  let prev = new Int32Array(b.length + 1).map((_, j) => j);
  for (let i = 1; i <= a.length; i++) {
    const row = new Int32Array(b.length + 1);
    row[0] = i;
    let best = i;
    for (let j = 1; j <= b.length; j++) {
      const cost = a[i - 1] === b[j - 1] ? 0 : 1;
      const value = Math.min(prev[j]! + 1, row[j - 1]! + 1, prev[j - 1]! + cost);
      row[j] = value;
      if (value < best) best = value;
    }
    if (best > limit) return limit + 1;
    prev = row;
  }
  return prev[b.length]!;
}

/** How far a host may be from a reference and still look like it. */
export function nearLimit(reference: string): number {
  return reference.length <= 8 ? 1 : 2;
}

function nearestReference(host: string): string | null {
  if ((LOOK_ALIKE_REFERENCES as readonly string[]).includes(host)) return null;
  let best: string | null = null;
  let bestDistance = Infinity;
  for (const reference of LOOK_ALIKE_REFERENCES) {
    const limit = nearLimit(reference);
    const distance = editDistance(host, reference, limit);
    if (distance <= limit && distance < bestDistance) {
      best = reference;
      bestDistance = distance;
    }
  }
  return best;
}

/** Why one trimmed entry is malformed, or null when it names a host. */
function malformedReason(entry: string): string | null {
  if (/\s/.test(entry)) return 'contains a space — one domain per line';
  if (entry.includes(':/') && !/^https?:\/\//i.test(entry))
    return 'looks like a mistyped address — use just the domain';
  const host = hostOf(entry);
  if (host === '') return 'no domain in it';
  if (!host.includes('.')) return 'missing the ending, e.g. .com';
  if (!HOST_CHARS.test(host) || host.startsWith('-') || host.endsWith('-') || host.endsWith('.'))
    return 'not a valid domain';
  return null;
}

type Verdict = { kind: 'malformed' | 'lookAlike'; message: string } | null;

function verdictOf(entry: string): Verdict {
  const reason = malformedReason(entry);
  if (reason !== null) return { kind: 'malformed', message: reason };
  const reference = nearestReference(hostOf(entry));
  return reference === null ? null : { kind: 'lookAlike', message: `did you mean ${reference}?` };
}

// A keystroke changes one line of a long list: earlier verdicts are kept so only that line is
// checked again. Bounded so a pasted list cannot grow it without end.
const verdicts = new Map<string, Verdict>();
const VERDICTS_KEPT = 50_000;

function cachedVerdict(entry: string): Verdict {
  const known = verdicts.get(entry);
  if (known !== undefined) return known;
  if (verdicts.size >= VERDICTS_KEPT) verdicts.clear();
  const verdict = verdictOf(entry);
  verdicts.set(entry, verdict);
  return verdict;
}

export function checkDomainEntries(entries: readonly string[]): DomainCheck {
  const out: DomainCheck = { malformed: [], lookAlikes: [] };
  for (const raw of entries) {
    const entry = raw.trim();
    if (entry === '' || entry === '*') continue;
    const verdict = cachedVerdict(entry);
    if (verdict === null) continue;
    (verdict.kind === 'malformed' ? out.malformed : out.lookAlikes).push({ entry, message: verdict.message });
  }
  return out;
}
