// The stand-in's media archive as a test sees it from outside the app: what it lists as
// pending (through its public calls, with an administrator's token), the bytes it serves,
// its test control, and where the app must save each file.
//
// The relative path is worked out here from the saving rules themselves, not taken from
// the user interface's code, so that a fault there cannot hide behind a shared mistake.
import crypto from 'node:crypto';

export class MediaArchive {
  constructor(origin) {
    this.origin = origin;
    this.token = null;
  }

  async signIn(email, password) {
    const res = await fetch(`${this.origin}/api/auth/login`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', 'X-VarnelTeam-Client': 'gui-test' },
      body: JSON.stringify({ email, password }),
    });
    if (!res.ok) throw new Error(`sign-in to the stand-in failed: ${res.status} ${await res.text()}`);
    this.token = (await res.json()).accessToken;
  }

  async #get(pathAndQuery) {
    const res = await fetch(`${this.origin}${pathAndQuery}`, {
      headers: { Authorization: `Bearer ${this.token}`, 'X-VarnelTeam-Client': 'gui-test' },
    });
    if (!res.ok) throw new Error(`GET ${pathAndQuery}: ${res.status} ${await res.text()}`);
    return res;
  }

  // Every pending item of one kind, through the service's own paged call.
  async pendingOf(kind) {
    const items = [];
    let cursor = '';
    do {
      const query = `kind=${kind}&limit=100${cursor ? `&cursor=${encodeURIComponent(cursor)}` : ''}`;
      const page = await (await this.#get(`/api/media-archive/pending?${query}`)).json();
      items.push(...page.items);
      cursor = page.nextCursor ?? '';
    } while (cursor);
    return items;
  }

  async pending() {
    return [...(await this.pendingOf('Recording')), ...(await this.pendingOf('Screenshot'))];
  }

  async bytesOf(item) {
    return Buffer.from(await (await this.#get(item.downloadPath)).arrayBuffer());
  }

  // --- test control (the stand-in runs with --test-control)

  async control(method, pathAndQuery, body) {
    const res = await fetch(`${this.origin}${pathAndQuery}`, {
      method,
      headers: body === undefined ? {} : { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const text = await res.text();
    if (!res.ok) throw new Error(`${method} ${pathAndQuery}: ${res.status} ${text}`);
    return text === '' ? null : JSON.parse(text);
  }

  // { pending: [...], saved: [...], receiptCalls }
  state() { return this.control('GET', '/__test/media/state'); }
  addItems(items) { return this.control('POST', '/__test/media/items', { items }); }
  replaceItems(items) { return this.control('POST', '/__test/media/items', { items, replace: true }); }
  // The next `count` downloads end after `keepBytes` (half when not given), complete as HTTP.
  truncateDownloads(count, keepBytes) {
    return this.control('POST', '/__test/media/truncate-downloads',
      keepBytes === undefined ? { count } : { count, keepBytes });
  }
}

export function sha256(bytes) {
  return crypto.createHash('sha256').update(bytes).digest('hex');
}

// A name cleaned for a folder or file name: the characters the host refuses become "_",
// trailing full stops and spaces go, at most 80 characters, the fallback when empty.
export function cleanName(name, fallback) {
  const stripEnd = (s) => s.replace(/[. ]+$/u, '');
  let text = stripEnd(String(name ?? '').replace(/[<>:"/\\|?*\u0000-\u001f]/gu, '_')).trim();
  if (text === '') return fallback;
  text = stripEnd(Array.from(text).slice(0, 80).join(''));
  return text === '' ? fallback : text;
}

// The local calendar fields of an instant in `timeZone`.
function localParts(utcText, timeZone) {
  const format = new Intl.DateTimeFormat('en-CA', {
    timeZone, hourCycle: 'h23',
    year: 'numeric', month: '2-digit', day: '2-digit', hour: '2-digit', minute: '2-digit', second: '2-digit',
  });
  const parts = Object.fromEntries(format.formatToParts(new Date(utcText)).map((p) => [p.type, p.value]));
  return parts;
}

const segmentMaxBytes = 120;
const escape = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

// Where the app saves a pending item, relative to the archive folder, in `timeZone`:
// "{employee} ({workstation})/{yyyy-mm-dd}/{Recordings|Screenshots}/{hh-mm-ss}_{key8}.{ext}".
export function expectedLocation(item, timeZone) {
  const t = localParts(item.capturedUtc, timeZone);
  const keySource = item.kind === 'Recording' ? item.key : item.key.slice(item.key.lastIndexOf('/') + 1);
  return {
    top: cleanName(`${item.employeeName} (${item.vmName})`, 'Unknown'),
    date: `${t.year}-${t.month}-${t.day}`,
    kindFolder: item.kind === 'Recording' ? 'Recordings' : 'Screenshots',
    stem: `${t.hour}-${t.minute}-${t.second}_${keySource.replace(/[^A-Za-z0-9]/g, '').slice(0, 8)}`,
    ext: cleanName(item.fileExtension || (item.kind === 'Recording' ? 'mp4' : 'jpg'), 'bin'),
  };
}

// Whether a saved file's relative path fits an expected location. Two leeways, both
// there so that no item can fail every pass: a folder name longer than the host's
// 120-byte segment limit may be cut short (to a prefix that fits), and the file name may
// carry a mark after the key characters, since two items can share the same second and
// key characters and must not overwrite each other.
export function locationMatches(relative, where) {
  const segments = relative.split('/');
  if (segments.length !== 4) return false;
  const [top, date, kindFolder, name] = segments;
  const topFits = top === where.top || (Buffer.byteLength(where.top) > segmentMaxBytes && top !== ''
    && Buffer.byteLength(top) <= segmentMaxBytes && where.top.startsWith(top) && !/[. ]$/.test(top));
  const nameFits = new RegExp(`^${escape(where.stem)}(-[A-Za-z0-9]+)?\\.${escape(where.ext)}$`).test(name);
  return topFits && date === where.date && kindFolder === where.kindFolder && nameFits;
}
