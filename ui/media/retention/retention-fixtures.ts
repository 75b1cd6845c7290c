// Overviews for the retention tests: a saved policy and an overview of both kinds,
// each with the members a test names changed.
import type { RetentionOverview, RetentionPolicy } from './api';

export const policy = (over: Partial<RetentionPolicy> = {}): RetentionPolicy => ({
  enabled: false,
  hours: 720,
  isDefault: false,
  updatedUtc: '2026-12-01T09:30:00Z',
  ...over,
});

export const overview = (over: Partial<RetentionOverview> = {}): RetentionOverview => ({
  recordings: policy(),
  screenshots: policy(),
  recordingStorage: { count: 40, bytes: 4 * 1024 * 1024 },
  screenshotStorage: { count: 1500, bytes: 300 * 1024 * 1024 },
  lastRecordingsRun: null,
  lastScreenshotsRun: null,
  sweepIntervalMinutes: 60,
  pendingStorageDeletions: 0,
  pendingStorageBytes: 0,
  failingStorageDeletions: 0,
  ...over,
});
