// What the recordings views' tests share: an archiver that never saves, and
// the services over a fake fetch.
import { createApiClient, type FetchFunction } from '../../core/api-client';
import { createObservableStore } from '../../core/observable-store';
import { INITIAL_STATUS, type ArchiverStatus, type MediaArchiver } from '../archiver/media-archiver';
import type { RecordingsServices, VideoUrls } from './recordings-services';

/** An archiver outside the desktop app: no folder, and nothing it is asked ever finishes. */
export function idleArchiver(): MediaArchiver {
  const status = createObservableStore<ArchiverStatus>(INITIAL_STATUS);
  const never = () => new Promise<never>(() => undefined);
  return {
    subscribe: status.subscribe,
    getStatus: status.getSnapshot,
    start: never,
    stop: () => undefined,
    chooseFolder: never,
    refreshServerStatus: never,
    watchServerStatus: () => () => undefined,
    runPass: never,
    saveAndClear: never,
  };
}

export function testServices(fetch: FetchFunction, videoUrls: VideoUrls): RecordingsServices {
  return {
    client: createApiClient({ origin: 'http://service', fetch }),
    videoUrls,
    archiver: idleArchiver(),
    host: { isAvailable: () => false },
  };
}
