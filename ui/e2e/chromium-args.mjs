// How every end-to-end test and measuring script starts Debian's Chromium, and what the live
// views add. Plain JavaScript, so the measuring scripts (node, no TypeScript) share it.
export const CHROMIUM_ARGS = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

// Live views: plain local candidates (not mDNS names the stand-in's agent cannot resolve), a
// fake microphone without a permission prompt, and sound that may start without a gesture.
export const LIVE_VIEW_ARGS = [
  ...CHROMIUM_ARGS,
  '--disable-features=WebRtcHideLocalIpsWithMdns',
  '--use-fake-device-for-media-stream',
  '--use-fake-ui-for-media-stream',
  '--autoplay-policy=no-user-gesture-required',
];
