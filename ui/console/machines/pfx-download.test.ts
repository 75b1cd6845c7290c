// @vitest-environment jsdom
import { describe, expect, it, vi } from 'vitest';
import { copyToClipboard, COPY_FAILED } from './clipboard';
import { decodeBase64, downloadPfx, OBJECT_URL_LIFETIME_MS, PFX_DECODE_FAILED, PFX_MEDIA_TYPE } from './pfx-download';

describe('certificate download', () => {
  it('decodes base64, ignoring line breaks', () => {
    expect([...decodeBase64('AAEC\n/w==')]).toEqual([0, 1, 2, 255]);
  });

  it('offers the decoded bytes under the file name and revokes the address later', async () => {
    let saved: Blob | null = null;
    let clicked: { href: string; download: string } | null = null;
    const scheduled: [() => void, number][] = [];
    const revoke = vi.fn();
    const click = vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      clicked = { href: this.href, download: this.download };
    });
    downloadPfx('AAEC/w==', 'VM-0001-agent-cert.pfx', {
      createObjectURL: (blob) => {
        saved = blob;
        return 'blob:http://service/1';
      },
      revokeObjectURL: revoke,
      schedule: (callback, ms) => scheduled.push([callback, ms]),
      document,
    });
    click.mockRestore();
    expect(clicked).toEqual({ href: 'blob:http://service/1', download: 'VM-0001-agent-cert.pfx' });
    expect(saved).not.toBeNull();
    const blob = saved as unknown as Blob;
    expect(blob.type).toBe(PFX_MEDIA_TYPE);
    expect([...new Uint8Array(await blob.arrayBuffer())]).toEqual([0, 1, 2, 255]);
    expect(document.querySelector('a[download]')).toBeNull();
    expect(revoke).not.toHaveBeenCalled();
    expect(scheduled.map(([, ms]) => ms)).toEqual([OBJECT_URL_LIFETIME_MS]);
    scheduled[0]?.[0]();
    expect(revoke).toHaveBeenCalledWith('blob:http://service/1');
  });

  it('text that is not base64 fails clearly and offers nothing', () => {
    const create = vi.fn(() => 'blob:x');
    expect(() =>
      downloadPfx('not base64!', 'f.pfx', {
        createObjectURL: create,
        revokeObjectURL: vi.fn(),
        schedule: vi.fn(),
        document,
      }),
    ).toThrow(PFX_DECODE_FAILED);
    expect(create).not.toHaveBeenCalled();
  });
});

describe('clipboard', () => {
  it.each([
    ['accepted', () => Promise.resolve(), null],
    ['refused', () => Promise.reject(new DOMException('denied', 'NotAllowedError')), COPY_FAILED],
  ])('a copy that is %s', async (_name, writer, outcome) => {
    expect(await copyToClipboard('value', writer)).toBe(outcome);
  });
});
