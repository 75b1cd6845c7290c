import { describe, expect, it } from 'vitest';
import { encodeArchivePath } from '../../core/archive-bridge';
import { hostArchivePath, hostPathCases } from '../../core/testing/host-archive-path';
import { cleanName, fnv1a64, keyCharacters, localFilePath, utf8ByteLength, type LocalPathFields } from './local-path';

// Captured at a local time, whatever the test machine's time zone.
const at = (y: number, mo: number, d: number, h: number, mi: number, s: number): string =>
  new Date(y, mo - 1, d, h, mi, s).toISOString();

const EXAMPLE_KEY = 'rec/2024/Ab-12_cd.EF.34';

const base: LocalPathFields = {
  kind: 'Recording',
  key: EXAMPLE_KEY,
  capturedUtc: at(2025, 3, 3, 9, 5, 7),
  employeeName: 'Ann Lee',
  vmName: 'PC-7',
  fileExtension: 'mp4',
};

/** What the host answers when the page writes to this path. */
const hostVerdict = (path: string) => hostArchivePath(encodeArchivePath(path));

describe("the host's archive path rules, from the table the host's own tests run", () => {
  it.each(hostPathCases().map((c) => [c.name, c] as const))('%s', (_name, c) => {
    expect(hostArchivePath(c.header)).toEqual(c.accepted !== undefined ? { accepted: c.accepted } : { error: c.error });
  });
});

describe('FNV-1a 64 of the key', () => {
  it.each([
    ['', 'cbf29ce484222325'],
    ['a', 'af63dc4c8601ec8c'],
    ['foobar', '85944171f73967e8'],
  ])('hashes %j to the published value %s', (text, hash) => {
    expect(fnv1a64(text)).toBe(hash);
  });
});

describe('the eight key characters', () => {
  it.each([
    ['Recording', EXAMPLE_KEY, 'rec2024A'],
    ['Screenshot', EXAMPLE_KEY, 'Ab12cdEF'],
    ['Screenshot', 'noslash-12', 'noslash1'],
    ['Screenshot', 'trailing/', ''],
    ['Recording', 'ab', 'ab'],
    ['Recording', '---', ''],
    ['Recording', 'éé12', '12'],
  ])('a %s with key %j shows %j', (kind, key, shown) => {
    expect(keyCharacters(kind, key)).toBe(shown);
  });
});

describe('the local path of a pending item', () => {
  it.each<[string, Partial<LocalPathFields>, string]>([
    [
      'the recording example: key characters from the whole key, hash of the full key',
      {},
      'Ann Lee (PC-7)/2025-03-03/Recordings/09-05-07_rec2024A-19775d91b6252808.mp4',
    ],
    [
      'the screenshot example takes its key characters after the last slash',
      { kind: 'Screenshot', fileExtension: 'jpg' },
      'Ann Lee (PC-7)/2025-03-03/Screenshots/09-05-07_Ab12cdEF-19775d91b6252808.jpg',
    ],
    [
      'a key of up to eight lower-case letters and digits is shown whole, without a hash',
      { key: 'k1' },
      'Ann Lee (PC-7)/2025-03-03/Recordings/09-05-07_k1.mp4',
    ],
    [
      'a short key with capitals gets a hash (disks that ignore case)',
      { key: 'AB12' },
      'Ann Lee (PC-7)/2025-03-03/Recordings/09-05-07_AB12-9296fa8ba4ac6709.mp4',
    ],
    [
      'a key without letters or digits leaves only the hash',
      { key: '///' },
      'Ann Lee (PC-7)/2025-03-03/Recordings/09-05-07_-eed41417e7153e64.mp4',
    ],
    [
      'an empty screenshot extension gives jpg',
      { kind: 'Screenshot', key: 'k1', fileExtension: '' },
      'Ann Lee (PC-7)/2025-03-03/Screenshots/09-05-07_k1.jpg',
    ],
    [
      'an empty recording extension gives mp4',
      { key: 'k1', fileExtension: '' },
      'Ann Lee (PC-7)/2025-03-03/Recordings/09-05-07_k1.mp4',
    ],
    [
      'an extension of only full stops falls back to bin',
      { key: 'k1', fileExtension: '...' },
      'Ann Lee (PC-7)/2025-03-03/Recordings/09-05-07_k1.bin',
    ],
    [
      'an employee name ending in a full stop and a space loses them',
      { key: 'k1', employeeName: 'Ann Lee. ', vmName: '' },
      'Ann Lee/2025-03-03/Recordings/09-05-07_k1.mp4',
    ],
    [
      'a name of only forbidden characters becomes underscores',
      { key: 'k1', employeeName: '<>:"/\\|?*', vmName: '' },
      '_________/2025-03-03/Recordings/09-05-07_k1.mp4',
    ],
    [
      'no employee and no workstation give Unknown',
      { key: 'k1', employeeName: '', vmName: '' },
      'Unknown/2025-03-03/Recordings/09-05-07_k1.mp4',
    ],
    [
      'the characters U+007F to U+009F become underscores',
      { key: 'k1', employeeName: 'Ann\u007fLee\u0085', vmName: 'PC\u009f7' },
      'Ann_Lee_ (PC_7)/2025-03-03/Recordings/09-05-07_k1.mp4',
    ],
    [
      'a lone surrogate becomes an underscore',
      { key: 'k1', employeeName: 'Ann\ud800', vmName: 'PC' },
      'Ann_ (PC)/2025-03-03/Recordings/09-05-07_k1.mp4',
    ],
    [
      'single-digit months, days and times are padded',
      { key: 'k1', capturedUtc: at(2026, 1, 2, 0, 0, 0) },
      'Ann Lee (PC-7)/2026-01-02/Recordings/00-00-00_k1.mp4',
    ],
    [
      'a capture time that is not a date still names a folder and a file',
      { key: 'k1', capturedUtc: 'yesterday' },
      'Ann Lee (PC-7)/Unknown date/Recordings/unknown-time_k1.mp4',
    ],
  ])('%s', (_name, change, expected) => {
    const path = localFilePath({ ...base, ...change });
    expect(path).toBe(expected);
    expect(hostVerdict(path)).toEqual({ accepted: path.split('/') });
  });
});

describe('items that would share a path', () => {
  const item = (key: string, kind = 'Recording'): string => localFilePath({ ...base, kind, key });

  it.each<[string, string, string, string]>([
    ['same first eight letters and digits', 'Recording', 'rec/2024/Ab-12_cd.EF.34', 'rec/2024/Ab-12_cd.EF.35'],
    ['same letters and digits, different punctuation', 'Recording', 'a-b1', 'ab1'],
    ['screenshots with the same last part under different folders', 'Screenshot', 'shot/x1', 'other/x1'],
    ['keys that differ only in case', 'Recording', 'AB12', 'ab12'],
    ['a short plain key and a longer one that starts with it', 'Recording', 'abcd1234', 'abcd12345'],
  ])('%s land on different files, also ignoring case', (_name, kind, first, second) => {
    expect(item(first, kind).toLowerCase()).not.toBe(item(second, kind).toLowerCase());
  });

  it('the same item lands on the same path in every pass', () => {
    expect(item(EXAMPLE_KEY)).toBe(item(EXAMPLE_KEY));
  });
});

describe('cleaning a name to the host byte limit', () => {
  it.each<[string, string, string]>([
    ['80 ASCII characters stay whole', 'a'.repeat(80), 'a'.repeat(80)],
    ['81 ASCII characters are cut to 80', 'a'.repeat(81), 'a'.repeat(80)],
    ['three-byte characters are cut to 40 (120 bytes)', '界'.repeat(80), '界'.repeat(40)],
    ['two-byte characters fit 60 (120 bytes)', 'é'.repeat(80), 'é'.repeat(60)],
    ['emoji are never split: 30 of four bytes', '😀'.repeat(50), '😀'.repeat(30)],
    ['a cut that ends in a full stop drops it', 'a'.repeat(79) + '.b', 'a'.repeat(79)],
    ['a cut that ends in spaces drops them', 'a'.repeat(78) + '  bc', 'a'.repeat(78)],
    ['white space inside is kept, at the ends trimmed', '  Ann  Lee  ', 'Ann  Lee'],
    ['a full stop before a no-break space at the end goes too', 'Ann.\u00a0', 'Ann'],
    ['only full stops and spaces give the fallback', ' . . ', 'Fallback'],
    ['control characters become underscores', 'a\u0000b\u001fc', 'a_b_c'],
  ])('%s', (_name, input, expected) => {
    const cleaned = cleanName(input, 'Fallback');
    expect(cleaned).toBe(expected);
    expect(hostVerdict(cleaned)).toEqual({ accepted: [cleaned] });
  });

  it('a long multi-byte top folder and extension still give segments the host accepts', () => {
    const path = localFilePath({
      ...base,
      employeeName: '山田'.repeat(50),
      vmName: '😀'.repeat(40),
      fileExtension: 'é'.repeat(90),
    });
    const segments = path.split('/');
    expect(segments).toHaveLength(4);
    expect(hostVerdict(path)).toEqual({ accepted: segments });
    expect(utf8ByteLength(segments[0] as string)).toBeLessThanOrEqual(120);
    expect(segments[3]).toMatch(/^09-05-07_rec2024A-19775d91b6252808\.é+$/);
  });
});
