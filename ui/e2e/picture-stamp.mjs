// Reads the time stamp the stand-in's agents draw into every frame: the lower 32 bits of the
// wall clock in milliseconds when the frame was drawn, as 32 black (0) or white (1) blocks in one
// row at the picture's top-left corner, each 1/64 of the picture's width wide and high, most
// significant bit first. Runs inside the page (Playwright sends the function's source), so it
// uses nothing from outside its own body.
export function readPictureStamp(video) {
  const width = video.videoWidth;
  const height = video.videoHeight;
  if (!width || !height) return null;
  const block = width / 64;
  const canvas = (globalThis.__vtStampCanvas ??= document.createElement('canvas'));
  canvas.width = Math.ceil(block * 32);
  canvas.height = Math.max(1, Math.ceil(block));
  const context = canvas.getContext('2d', { willReadFrequently: true });
  context.drawImage(video, 0, 0, canvas.width, canvas.height, 0, 0, canvas.width, canvas.height);
  const pixels = context.getImageData(0, 0, canvas.width, canvas.height).data;
  const y = Math.floor(block / 2);
  let value = 0;
  for (let bit = 0; bit < 32; bit++) {
    const x = Math.floor((bit + 0.5) * block);
    const at = (y * canvas.width + x) * 4;
    const luminance = 0.299 * pixels[at] + 0.587 * pixels[at + 1] + 0.114 * pixels[at + 2];
    value = value * 2 + (luminance > 128 ? 1 : 0);
  }
  return value;
}

/** How long before `nowMs` (wall clock) a stamp was drawn, allowing for the 32-bit wrap. */
export function stampAgeMs(stamp, nowMs) {
  const low = nowMs % 2 ** 32;
  return (low - stamp + 2 ** 32) % 2 ** 32;
}
