// What the Screenshots page needs from outside: the service, object URLs for
// the fetched images and the clock. Tests pass their own.
import { apiClient } from '../../core/api-client';
import type { RequestClient } from '../../core/request/service-call';

/** Object URLs for image blobs; every URL made is revoked by whoever made it. */
export interface ImageUrls {
  create(blob: Blob): string;
  revoke(url: string): void;
}

export interface ScreenshotServices {
  client: RequestClient;
  imageUrls: ImageUrls;
  now(): Date;
}

export const browserImageUrls: ImageUrls = {
  create: (blob) => URL.createObjectURL(blob),
  revoke: (url) => URL.revokeObjectURL(url),
};

export const defaultScreenshotServices: ScreenshotServices = {
  client: apiClient,
  imageUrls: browserImageUrls,
  now: () => new Date(),
};
