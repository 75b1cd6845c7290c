// Build settings, read once. `make` passes VITE_API_ORIGIN; a developer build
// without it talks to the stand-in service on its usual address.
const DEFAULT_API_ORIGIN = 'http://127.0.0.1:5080';

export function normaliseOrigin(value: string | undefined): string {
  const trimmed = (value ?? '').trim().replace(/\/+$/, '');
  return trimmed === '' ? DEFAULT_API_ORIGIN : trimmed;
}

export const API_ORIGIN: string = normaliseOrigin(import.meta.env.VITE_API_ORIGIN);

/** The web console's origin: where a view the desktop host cannot show opens in the default browser. */
export function webConsoleOrigin(value: string | undefined, apiOrigin: string = API_ORIGIN): string {
  return (value ?? '').trim() === '' ? apiOrigin : normaliseOrigin(value);
}

export const WEB_CONSOLE_ORIGIN: string = webConsoleOrigin(import.meta.env.VITE_WEB_CONSOLE_ORIGIN);

export const DEMO_REQUEST_URL: string = (import.meta.env.VITE_DEMO_REQUEST_URL ?? '').trim();

/** The "Security Info" view reports the transport from the origin's scheme. */
export function isEncryptedOrigin(origin: string = API_ORIGIN): boolean {
  return origin.startsWith('https');
}
