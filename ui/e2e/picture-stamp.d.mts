/** The stamp drawn into the picture shown by `video`, or null before a frame is there. */
export function readPictureStamp(video: HTMLVideoElement): number | null;
/** How long before `nowMs` (wall clock) a stamp was drawn, allowing for the 32-bit wrap. */
export function stampAgeMs(stamp: number, nowMs: number): number;
