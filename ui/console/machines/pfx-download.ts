// Saves an issued certificate as a file: the bytes stay in memory only until
// the browser (or the desktop host's web view) has taken the download.
export const PFX_MEDIA_TYPE = 'application/x-pkcs12';
export const OBJECT_URL_LIFETIME_MS = 10_000;
export const PFX_DECODE_FAILED = 'The certificate file could not be read.';

export function decodeBase64(base64: string): Uint8Array<ArrayBuffer> {
  const binary = atob(base64.replace(/\s+/g, ''));
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

export interface DownloadDeps {
  createObjectURL(blob: Blob): string;
  revokeObjectURL(url: string): void;
  schedule(callback: () => void, ms: number): void;
  document: Document;
}

const defaultDeps = (): DownloadDeps => ({
  createObjectURL: (blob) => URL.createObjectURL(blob),
  revokeObjectURL: (url) => URL.revokeObjectURL(url),
  schedule: (callback, ms) => void setTimeout(callback, ms),
  document,
});

/** Offers the decoded file under the name; throws PFX_DECODE_FAILED for text that is not base64. */
export function downloadPfx(pfxBase64: string, fileName: string, deps: DownloadDeps = defaultDeps()): void {
  let bytes: Uint8Array<ArrayBuffer>;
  try {
    bytes = decodeBase64(pfxBase64);
  } catch {
    throw new Error(PFX_DECODE_FAILED);
  }
  const url = deps.createObjectURL(new Blob([bytes], { type: PFX_MEDIA_TYPE }));
  const link = deps.document.createElement('a');
  link.href = url;
  link.download = fileName;
  link.rel = 'noopener';
  link.style.display = 'none';
  deps.document.body.appendChild(link);
  try {
    link.click();
  } finally {
    link.remove();
    deps.schedule(() => deps.revokeObjectURL(url), OBJECT_URL_LIFETIME_MS);
  }
}
