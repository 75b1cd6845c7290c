/// <reference types="vite/client" />

interface ImportMetaEnv {
  /** Absolute origin of the service, no trailing slash. */
  readonly VITE_API_ORIGIN?: string;
  /** Where the web console is served; the API origin when unset (the service serves it). */
  readonly VITE_WEB_CONSOLE_ORIGIN?: string;
  /** Demo-request page opened from the sign-in screen; empty hides the link. */
  readonly VITE_DEMO_REQUEST_URL?: string;
}

interface ImportMeta {
  readonly env: ImportMetaEnv;
}
