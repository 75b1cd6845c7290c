// Where a pending file lands inside the archive folder:
//   "{employee} ({workstation})/{yyyy-mm-dd}/{Recordings|Screenshots}/{hh-mm-ss}_{key8}[-{hash}].{ext}"
// in this computer's local time. Every segment obeys the host's segment rules
// (at most 120 bytes in UTF-8, none of < > : " / \ | ? *, no control
// characters U+0000–U+001F or U+007F–U+009F, not ending in a full stop or a
// space), so no item can be refused by the host on every pass.
//
// The first eight letters and digits of a key do not tell keys apart, and the
// host replaces an existing file of the same name. So unless the name already
// shows the whole key, a hash of the full key follows: the same item always
// lands on the same path (a retry replaces its own earlier copy), and two
// items never share one, with no memory of earlier passes needed.

export type MediaKind = 'Recording' | 'Screenshot';

/** The fields of a pending item that name its local file. */
export interface LocalPathFields {
  kind: string;
  key: string;
  capturedUtc: string;
  employeeName?: string | null;
  vmName?: string | null;
  fileExtension?: string | null;
}

export const NAME_MAX_CHARACTERS = 80;
export const SEGMENT_MAX_BYTES = 120;

const REFUSED = /[<>:"/\\|?*\u0000-\u001f\u007f-\u009f]/g;
// A surrogate without its partner cannot be sent as UTF-8.
const LONE_SURROGATE = /[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/g;
const TRAILING_DOTS_AND_SPACES = /[. ]+$/;

/** Bytes of one code point in UTF-8. */
function utf8Length(codePoint: number): number {
  if (codePoint < 0x80) return 1;
  if (codePoint < 0x800) return 2;
  if (codePoint < 0x10000) return 3;
  return 4;
}

export function utf8ByteLength(text: string): number {
  let bytes = 0;
  for (const character of text) bytes += utf8Length(character.codePointAt(0) as number);
  return bytes;
}

/** Drops trailing full stops and spaces, and white space at both ends, until none is left. */
function trimEnds(text: string): string {
  let current = text;
  for (;;) {
    const next = current.replace(TRAILING_DOTS_AND_SPACES, '').trim();
    if (next === current) return current;
    current = next;
  }
}

/** The first code points of a text that fit both limits; never splits a code point. */
function cut(text: string, maxCharacters: number, maxBytes: number): string {
  let characters = 0;
  let bytes = 0;
  let end = 0;
  for (const character of text) {
    const size = utf8Length(character.codePointAt(0) as number);
    if (characters + 1 > maxCharacters || bytes + size > maxBytes) break;
    characters += 1;
    bytes += size;
    end += character.length;
  }
  return text.slice(0, end);
}

/**
 * A name made safe for one path segment: refused characters become "_", ends
 * are trimmed, and it is cut to 80 characters and to the byte budget. A name
 * with nothing left becomes the fallback (which must itself be safe).
 */
export function cleanName(name: string, fallback: string, maxBytes: number = SEGMENT_MAX_BYTES): string {
  const replaced = name.replace(LONE_SURROGATE, '_').replace(REFUSED, '_');
  const trimmed = trimEnds(replaced);
  if (trimmed === '') return fallback;
  const shortened = trimEnds(cut(trimmed, NAME_MAX_CHARACTERS, maxBytes));
  return shortened === '' ? fallback : shortened;
}

const pad2 = (n: number): string => String(n).padStart(2, '0');

/** Letters and digits of the key that name the file: at most eight. */
export function keyCharacters(kind: string, key: string): string {
  const source = kind === 'Recording' ? key : key.slice(key.lastIndexOf('/') + 1);
  return source.replace(/[^A-Za-z0-9]/g, '').slice(0, 8);
}

// 64-bit FNV-1a over the key's UTF-8 bytes: small, synchronous and stable
// across browsers; the keys are the service's own, so no adversary picks them.
const FNV_OFFSET = 0xcbf29ce484222325n;
const FNV_PRIME = 0x100000001b3n;
const MASK_64 = 0xffffffffffffffffn;

export function fnv1a64(text: string): string {
  let hash = FNV_OFFSET;
  for (const byte of new TextEncoder().encode(text)) {
    hash ^= BigInt(byte);
    hash = (hash * FNV_PRIME) & MASK_64;
  }
  return hash.toString(16).padStart(16, '0');
}

/**
 * The key part of the file name. A key of one to eight lower-case letters and
 * digits is shown whole: unique by itself, also on disks that ignore case.
 * Any other key adds the sixteen hexadecimal digits of its hash.
 */
export function keyPart(kind: string, key: string): string {
  const shown = keyCharacters(kind, key);
  if (/^[a-z0-9]{1,8}$/.test(key)) return shown;
  return `${shown}-${fnv1a64(key)}`;
}

function topFolder(employeeName: string, vmName: string): string {
  const raw = [employeeName, vmName === '' ? '' : `(${vmName})`].filter((part) => part !== '').join(' ');
  return cleanName(raw, 'Unknown');
}

export const UNKNOWN_DATE = 'Unknown date';
export const UNKNOWN_TIME = 'unknown-time';

/** The relative archive path of a pending item, with "/" between segments. */
export function localFilePath(item: LocalPathFields): string {
  const captured = new Date(item.capturedUtc);
  const valid = item.capturedUtc !== '' && !Number.isNaN(captured.getTime());
  // A capture time that is not a date still saves the file, in a folder of its own.
  const date = valid
    ? `${captured.getFullYear()}-${pad2(captured.getMonth() + 1)}-${pad2(captured.getDate())}`
    : UNKNOWN_DATE;
  const time = valid
    ? `${pad2(captured.getHours())}-${pad2(captured.getMinutes())}-${pad2(captured.getSeconds())}`
    : UNKNOWN_TIME;
  const recording = item.kind === 'Recording';
  const stem = `${time}_${keyPart(item.kind, item.key)}`;
  const extensionText = item.fileExtension ?? '';
  const extension = cleanName(
    extensionText === '' ? (recording ? 'mp4' : 'jpg') : extensionText,
    'bin',
    SEGMENT_MAX_BYTES - utf8ByteLength(stem) - 1,
  );
  return [
    topFolder(item.employeeName ?? '', item.vmName ?? ''),
    date,
    recording ? 'Recordings' : 'Screenshots',
    `${stem}.${extension}`,
  ].join('/');
}
