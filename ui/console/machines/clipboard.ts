// Copying a value the administrator asked for, and nothing else: the value goes
// to the clipboard only, never to a log.
export const COPY_FAILED = 'Could not copy — the clipboard refused access. Select the value and copy it by hand.';

export type ClipboardWriter = (text: string) => Promise<void>;

export const systemClipboard: ClipboardWriter = async (text) => {
  if (typeof navigator === 'undefined' || !navigator.clipboard?.writeText) throw new Error(COPY_FAILED);
  await navigator.clipboard.writeText(text);
};

/** Null on success, else the line to show. */
export async function copyToClipboard(text: string, writer: ClipboardWriter = systemClipboard): Promise<string | null> {
  try {
    await writer(text);
    return null;
  } catch {
    return COPY_FAILED;
  }
}
