// A service holding one employee's screenshots, for the page's view tests:
// answers the page, days, image and delete calls from a list the test owns.
import { createApiClient } from '../../core/api-client';
import { json, routedFetch, type Route } from '../../core/testing/fake-fetch';
import type { ScreenshotSample } from './api';
import { localDayOf } from './screenshot-days';
import type { ImageUrls, ScreenshotServices } from './screenshot-services';

export function screenshotSample(
  n: number,
  capturedUtc: string,
  over: Partial<ScreenshotSample> = {},
): ScreenshotSample {
  return {
    id: `s${n}`,
    screenshotRef: `ref-${n}`,
    capturedUtc,
    category: 'Productive',
    taskLabel: null,
    applicationName: `App ${n}`,
    windowTitle: null,
    url: null,
    ...over,
  };
}

/** `count` screenshots a minute apart, newest first, from the given instant back. */
export function screenshotRun(count: number, newestUtc: string): ScreenshotSample[] {
  const newest = Date.parse(newestUtc);
  return Array.from({ length: count }, (_, i) =>
    screenshotSample(i + 1, new Date(newest - i * 60_000).toISOString().replace('.000Z', 'Z')),
  );
}

/** Object URLs counted: made and not yet revoked. */
export function countingImageUrls() {
  const live = new Set<string>();
  let made = 0;
  const urls: ImageUrls = {
    create: () => {
      const url = `blob:test/${++made}`;
      live.add(url);
      return url;
    },
    revoke: (url) => {
      live.delete(url);
    },
  };
  return { urls, live, made: () => made };
}

export interface FakeScreenshotService {
  samples: ScreenshotSample[];
  /** Overrides the total the page call reports. */
  totalOverride?: number;
  /** Answers the page call with this failure instead. */
  pageFailure?: { status: number; message?: string };
  /** References whose image call fails. */
  failingImages?: Set<string>;
}

export function fakeScreenshotService(
  vmId: string,
  service: FakeScreenshotService,
  extraRoutes: Record<string, Route | Route[]> = {},
) {
  const base = `/api/vms/${vmId}/screenshots`;
  const fake = routedFetch({
    [`GET ${base}/page`]: (call) => {
      if (service.pageFailure) return json(service.pageFailure.status, { message: service.pageFailure.message });
      const query = new URL(call.url).searchParams;
      const page = Number(query.get('page'));
      const size = Number(query.get('pageSize'));
      return json(200, {
        items: service.samples.slice((page - 1) * size, page * size),
        totalCount: service.totalOverride ?? service.samples.length,
      });
    },
    [`GET ${base}/days`]: () => {
      const counts = new Map<string, number>();
      for (const s of service.samples)
        counts.set(localDayOf(s.capturedUtc), (counts.get(localDayOf(s.capturedUtc)) ?? 0) + 1);
      return json(
        200,
        [...counts].map(([date, count]) => ({ date, count })),
      );
    },
    ...extraRoutes,
  });
  const images: string[] = [];
  // Images answer by prefix: every reference is an image unless the test made it fail.
  const fetch = async (url: string, init?: RequestInit): Promise<Response> => {
    const path = new URL(url).pathname;
    if (!path.startsWith(IMAGE_PATH)) return fake.fetch(url, init);
    const ref = decodeURIComponent(path.slice(IMAGE_PATH.length));
    images.push(ref);
    if (service.failingImages?.has(ref)) return json(404, { message: 'Gone.' });
    return new Response(new Uint8Array([137, 80, 78, 71]), { status: 200, headers: { 'Content-Type': 'image/png' } });
  };
  return { ...fake, fetch, images };
}

const IMAGE_PATH = '/api/activity/screenshots/';

export function testServices(
  fetch: (url: string, init?: RequestInit) => Promise<Response>,
  imageUrls: ImageUrls,
): ScreenshotServices {
  return {
    client: createApiClient({ origin: 'http://service', fetch }),
    imageUrls,
    now: () => new Date(),
  };
}
