import { describe, expect, it } from 'vitest';
import { centredSquare, NOT_AN_IMAGE, NOT_PROCESSED, preparePhoto, type PhotoTools } from './photo-crop';

function tools(width: number, height: number, withSurface = true) {
  const drawn: unknown[][] = [];
  const encoded: unknown[] = [];
  let closed = false;
  const fake: PhotoTools = {
    decode: async () => ({ width, height, source: {} as CanvasImageSource, close: () => (closed = true) }),
    surface: (side) =>
      withSurface
        ? {
            context: { drawImage: (...args: unknown[]) => drawn.push(args) } as unknown as CanvasRenderingContext2D,
            toDataUrl: (type, quality) => {
              encoded.push([side, type, quality]);
              return 'data:image/jpeg;base64,AAAA';
            },
          }
        : null,
  };
  return { fake, drawn, encoded, isClosed: () => closed };
}

const picked = (type: string) => new File(['x'], 'me', { type });

describe('the profile photo', () => {
  it.each([
    ['a landscape picture', 400, 300, { sx: 50, sy: 0, side: 300 }],
    ['a portrait picture', 300, 500, { sx: 0, sy: 100, side: 300 }],
    ['a square picture', 256, 256, { sx: 0, sy: 0, side: 256 }],
    ['an odd difference', 301, 300, { sx: 0.5, sy: 0, side: 300 }],
  ])('%s is cropped to its centred square', (_name, width, height, crop) => {
    expect(centredSquare(width, height)).toEqual(crop);
  });

  it('draws the centred square into 256 × 256 and encodes JPEG at 0.85', async () => {
    const t = tools(400, 300);
    expect(await preparePhoto(picked('image/png'), t.fake)).toBe('data:image/jpeg;base64,AAAA');
    expect(t.drawn).toEqual([[{}, 50, 0, 300, 300, 0, 0, 256, 256]]);
    expect(t.encoded).toEqual([[256, 'image/jpeg', 0.85]]);
    expect(t.isClosed()).toBe(true);
  });

  it.each([
    ['a file that is not an image', picked('application/pdf'), tools(1, 1).fake, NOT_AN_IMAGE],
    ['a file without a type', picked(''), tools(1, 1).fake, NOT_AN_IMAGE],
    ['no drawing surface', picked('image/jpeg'), tools(10, 10, false).fake, NOT_PROCESSED],
    [
      'a picture that cannot be decoded',
      picked('image/jpeg'),
      { ...tools(1, 1).fake, decode: () => Promise.reject(new Error('broken')) },
      NOT_PROCESSED,
    ],
  ])('%s is refused', async (_name, file, fake, text) => {
    await expect(preparePhoto(file, fake)).rejects.toThrow(text);
  });
});
