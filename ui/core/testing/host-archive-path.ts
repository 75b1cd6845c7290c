// What the desktop host answers to the x-archive-path header of a write, for
// tests that must know whether a path the page builds would be refused.
// It is held to the host's own table of cases (host/tests/cases), which the
// host's unit tests run too, so the two cannot drift apart unnoticed.
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

export type HostPathOutcome = { accepted: string[] } | { error: string };

export interface HostPathCase {
  name: string;
  header: string;
  accepted?: string[];
  error?: string;
}

export function hostPathCases(): HostPathCase[] {
  const file = fileURLToPath(new URL('../../../host/tests/cases/archive-paths.json', import.meta.url));
  return (JSON.parse(readFileSync(file, 'utf8')) as { cases: HostPathCase[] }).cases;
}

const MAX_SEGMENTS = 6;
const MAX_SEGMENT_BYTES = 120;
const REFUSED = /[<>:"\\|?*\u0000-\u001f\u007f-\u009f]/;
const utf8 = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true });

function hexValue(character: string | undefined): number {
  return character !== undefined && /^[0-9A-Fa-f]$/.test(character) ? parseInt(character, 16) : -1;
}

/** The host's verdict on one header value. */
export function hostArchivePath(header: string): HostPathOutcome {
  // Only printable ASCII and tabs travel in the header.
  if (/[^\t\u0020-\u007e]/.test(header)) return { error: 'missing x-archive-path header' };
  const bytes: number[] = [];
  for (let i = 0; i < header.length; i++) {
    if (header[i] === '%' && i + 2 < header.length) {
      const high = hexValue(header[i + 1]);
      const low = hexValue(header[i + 2]);
      if (high < 0 || low < 0) return { error: `x-archive-path has an invalid escape: %${header.slice(i + 1, i + 3)}` };
      bytes.push(high * 16 + low);
      i += 2;
    } else {
      bytes.push(header.charCodeAt(i));
    }
  }
  let decoded: string;
  try {
    decoded = utf8.decode(new Uint8Array(bytes));
  } catch {
    return { error: 'x-archive-path does not decode to UTF-8 text' };
  }
  const segments = decoded.split('/');
  if (segments.length > MAX_SEGMENTS) return { error: 'path must have 1 to 6 segments' };
  for (const segment of segments) {
    const size = new TextEncoder().encode(segment).length;
    const refused =
      size === 0 ||
      size > MAX_SEGMENT_BYTES ||
      segment === '.' ||
      segment === '..' ||
      segment.endsWith(' ') ||
      segment.endsWith('.') ||
      REFUSED.test(segment);
    if (refused) return { error: `unsafe path segment: ${segment}` };
  }
  return { accepted: segments };
}
