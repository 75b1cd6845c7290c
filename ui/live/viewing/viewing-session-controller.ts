// One live session window's viewing session: requests its ticket, remembers the
// session and ends it.
import type { ViewingCalls } from './viewing-calls';
import type { ViewingSessionController } from './viewing-types';

export function createViewingSessionController(_calls: ViewingCalls, _vmId: string | null): ViewingSessionController {
  throw new Error('createViewingSessionController is being built');
}
