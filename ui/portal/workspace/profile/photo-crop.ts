// A picked picture becomes the profile photo: its largest centred square,
// scaled to 256 × 256 and encoded as JPEG.
export const PHOTO_SIDE = 256;
export const PHOTO_QUALITY = 0.85;

export const NOT_AN_IMAGE = 'Please choose an image file.';
export const NOT_PROCESSED = 'Could not process the image.';

export interface SquareCrop {
  sx: number;
  sy: number;
  side: number;
}

export function centredSquare(width: number, height: number): SquareCrop {
  const side = Math.min(width, height);
  return { sx: (width - side) / 2, sy: (height - side) / 2, side };
}

export function isImageType(type: string): boolean {
  return type.startsWith('image/');
}

export interface PhotoTools {
  decode(file: Blob): Promise<{ width: number; height: number; source: CanvasImageSource; close?: () => void }>;
  /** A drawing surface of the given size, or null when none can be had. */
  surface(side: number): { context: CanvasRenderingContext2D; toDataUrl(type: string, quality: number): string } | null;
}

/** The data address of the prepared photo; raises the text to show on failure. */
export async function preparePhoto(file: File, tools: PhotoTools): Promise<string> {
  if (!isImageType(file.type)) throw new Error(NOT_AN_IMAGE);
  const image = await tools.decode(file).catch(() => {
    throw new Error(NOT_PROCESSED);
  });
  try {
    const target = tools.surface(PHOTO_SIDE);
    if (target === null) throw new Error(NOT_PROCESSED);
    const { sx, sy, side } = centredSquare(image.width, image.height);
    target.context.drawImage(image.source, sx, sy, side, side, 0, 0, PHOTO_SIDE, PHOTO_SIDE);
    return target.toDataUrl('image/jpeg', PHOTO_QUALITY);
  } finally {
    image.close?.();
  }
}

/** The browser's decoder and canvas. */
export const browserPhotoTools: PhotoTools = {
  async decode(file) {
    const bitmap = await createImageBitmap(file);
    return { width: bitmap.width, height: bitmap.height, source: bitmap, close: () => bitmap.close() };
  },
  surface(side) {
    const canvas = document.createElement('canvas');
    canvas.width = side;
    canvas.height = side;
    const context = canvas.getContext('2d');
    if (!context) return null;
    return { context, toDataUrl: (type, quality) => canvas.toDataURL(type, quality) };
  },
};
