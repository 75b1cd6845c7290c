// Where on the workstation's picture a pointer is, as fractions of its size.

export type FitMode = 'fit' | 'native';

export interface SurfaceRect {
  left: number;
  top: number;
  width: number;
  height: number;
}

export interface IntrinsicSize {
  width: number;
  height: number;
}

export interface PicturePoint {
  x: number;
  y: number;
}

function known(size: IntrinsicSize | null): size is IntrinsicSize {
  return (
    size !== null && Number.isFinite(size.width) && Number.isFinite(size.height) && size.width > 0 && size.height > 0
  );
}

function fraction(offset: number, length: number): number {
  if (!(length > 0)) return 0;
  const value = offset / length;
  if (!Number.isFinite(value)) return 0;
  return Math.min(1, Math.max(0, value));
}

/**
 * The picture is drawn centred in the surface: scaled to fit, or one pixel per
 * pixel (cropped when larger). Points on the bars clamp to the nearest edge.
 */
export function picturePoint(
  clientX: number,
  clientY: number,
  surface: SurfaceRect,
  intrinsic: IntrinsicSize | null,
  mode: FitMode,
): PicturePoint {
  let width = surface.width;
  let height = surface.height;
  if (known(intrinsic)) {
    const scale = mode === 'fit' ? Math.min(surface.width / intrinsic.width, surface.height / intrinsic.height) : 1;
    width = intrinsic.width * scale;
    height = intrinsic.height * scale;
  }
  const left = surface.left + (surface.width - width) / 2;
  const top = surface.top + (surface.height - height) / 2;
  return { x: fraction(clientX - left, width), y: fraction(clientY - top, height) };
}
