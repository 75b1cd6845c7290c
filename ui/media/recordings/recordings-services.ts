// What the recordings list needs from outside: the service, the archiver for
// Save & Clear, and the page's object URLs for videos. Tests pass their own.
import { apiClient } from '../../core/api-client';
import { archiveBridge, type ArchiveBridge } from '../../core/archive-bridge';
import type { MediaArchiver } from '../archiver/media-archiver';
import { mediaArchiver } from '../archiver/shared-archiver';
import type { Client } from './api';

/** Local handles to downloaded videos: each one made is revoked once. */
export interface VideoUrls {
  create(video: Blob): string;
  revoke(url: string): void;
}

export const pageVideoUrls: VideoUrls = {
  create: (video) => URL.createObjectURL(video),
  revoke: (url) => URL.revokeObjectURL(url),
};

export interface RecordingsServices {
  client: Client;
  videoUrls: VideoUrls;
  archiver: MediaArchiver;
  host: Pick<ArchiveBridge, 'isAvailable'>;
}

export const defaultRecordingsServices: RecordingsServices = {
  client: apiClient,
  videoUrls: pageVideoUrls,
  archiver: mediaArchiver,
  host: archiveBridge,
};
