import { describe, expect, it } from 'vitest';
import { picturePoint, type FitMode, type IntrinsicSize, type SurfaceRect } from './pointer-position';

// A 1000×500 surface at (100, 50).
const WIDE: SurfaceRect = { left: 100, top: 50, width: 1000, height: 500 };
// A 400×800 surface at (0, 0).
const TALL: SurfaceRect = { left: 0, top: 0, width: 400, height: 800 };

describe('pointer position on the picture', () => {
  it.each<[string, number, number, SurfaceRect, IntrinsicSize | null, FitMode, number, number]>([
    // 1920×1080 in 1000×500: scale 500/1080, picture 888.9×500, bars left and right.
    ['fit, wide surface: centre', 600, 300, WIDE, { width: 1920, height: 1080 }, 'fit', 0.5, 0.5],
    ['fit, wide surface: left bar clamps to 0', 120, 300, WIDE, { width: 1920, height: 1080 }, 'fit', 0, 0.5],
    ['fit, wide surface: right bar clamps to 1', 1090, 300, WIDE, { width: 1920, height: 1080 }, 'fit', 1, 0.5],
    [
      'fit, wide surface: picture left edge',
      100 + (1000 - 1920 * (500 / 1080)) / 2,
      50,
      WIDE,
      { width: 1920, height: 1080 },
      'fit',
      0,
      0,
    ],
    // 1920×1080 in 400×800: scale 400/1920, picture 400×225, bars above and below.
    ['fit, tall surface: centre', 200, 400, TALL, { width: 1920, height: 1080 }, 'fit', 0.5, 0.5],
    ['fit, tall surface: top bar clamps to 0', 100, 10, TALL, { width: 1920, height: 1080 }, 'fit', 0.25, 0],
    ['fit, tall surface: bottom bar clamps to 1', 300, 790, TALL, { width: 1920, height: 1080 }, 'fit', 0.75, 1],
    [
      'fit, tall surface: a quarter down the picture',
      200,
      400 - 112.5 + 56.25,
      TALL,
      { width: 1920, height: 1080 },
      'fit',
      0.5,
      0.25,
    ],
    // Native: 800×400 centred in 1000×500 → picture from (200, 100).
    ['native, smaller picture: centred', 600, 300, WIDE, { width: 800, height: 400 }, 'native', 0.5, 0.5],
    ['native, smaller picture: its top left', 200, 100, WIDE, { width: 800, height: 400 }, 'native', 0, 0],
    ['native, smaller picture: outside clamps', 150, 520, WIDE, { width: 800, height: 400 }, 'native', 0, 1],
    // Native: 2000×1000 cropped in 1000×500 → picture from (-400, -200); surface shows the middle half.
    ['native, cropped picture: surface corner', 100, 50, WIDE, { width: 2000, height: 1000 }, 'native', 0.25, 0.25],
    [
      'native, cropped picture: surface far corner',
      1100,
      550,
      WIDE,
      { width: 2000, height: 1000 },
      'native',
      0.75,
      0.75,
    ],
    // Unknown intrinsic size: the whole surface is the picture.
    ['unknown size: the whole surface', 350, 175, WIDE, null, 'fit', 0.25, 0.25],
    ['zero intrinsic size counts as unknown', 350, 175, WIDE, { width: 0, height: 0 }, 'native', 0.25, 0.25],
    ['non-finite intrinsic size counts as unknown', 1100, 50, WIDE, { width: Number.NaN, height: 10 }, 'fit', 1, 0],
    // A zero-size surface and picture give 0.
    ['zero-size surface', 10, 10, { left: 0, top: 0, width: 0, height: 0 }, null, 'fit', 0, 0],
    [
      'zero-size surface with a known picture',
      10,
      10,
      { left: 0, top: 0, width: 0, height: 0 },
      { width: 10, height: 10 },
      'fit',
      0,
      0,
    ],
    [
      'non-finite pointer gives 0, not an edge',
      Number.NaN,
      Number.POSITIVE_INFINITY,
      WIDE,
      { width: 1920, height: 1080 },
      'fit',
      0,
      0,
    ],
  ])('%s', (_name, clientX, clientY, surface, intrinsic, mode, x, y) => {
    const point = picturePoint(clientX, clientY, surface, intrinsic, mode);
    expect(point.x).toBeCloseTo(x, 6);
    expect(point.y).toBeCloseTo(y, 6);
  });
});
