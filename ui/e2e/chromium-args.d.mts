/** The arguments every end-to-end test starts Debian's Chromium with. */
export const CHROMIUM_ARGS: readonly string[];
/** Those, and what live views need: plain local candidates, a fake microphone, sound without a gesture. */
export const LIVE_VIEW_ARGS: readonly string[];
