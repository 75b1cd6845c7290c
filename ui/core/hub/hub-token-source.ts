// The access token a hub connection presents. The hub asks for it at every
// negotiation, the first and each reconnection's; a token that has expired, or
// that a negotiation refused, is refreshed first through the API client, so
// the hub and the requests share the one refresh in flight.
import type { ApiClient } from '../api-client';
import { decodeTokenPayload } from '../token-claims';

/**
 * A token this close to its end counts as expired: the negotiation and the
 * connection that follows it must both still find it valid.
 */
export const EXPIRY_MARGIN_MS = 30_000;

export type HubTokenClient = Pick<ApiClient, 'getAccessToken' | 'refreshAccessToken'>;

export interface HubTokenSource {
  /** The token for the next negotiation, refreshed first when it has expired; empty when there is none. */
  token(): Promise<string>;
  /** A negotiation sent with `refused` answered 401: the renewed token to try once more, or null. */
  renewAfterRefusal(refused: string): Promise<string | null>;
}

/** When the token's `exp` claim says it ends, in milliseconds; null when it does not say. */
export function tokenExpiresAt(token: string): number | null {
  const exp = decodeTokenPayload(token)?.['exp'];
  return typeof exp === 'number' && Number.isFinite(exp) ? exp * 1000 : null;
}

export function createHubTokenSource(client: HubTokenClient, now: () => number = Date.now): HubTokenSource {
  const expired = (token: string) => {
    const end = tokenExpiresAt(token);
    return end !== null && end - EXPIRY_MARGIN_MS <= now();
  };
  // A refresh that cannot reach the service leaves the old token: the
  // negotiation then fails and the reconnection schedule goes on.
  const refresh = async () => {
    try {
      await client.refreshAccessToken();
    } catch {
      /* the negotiation reports it */
    }
  };
  return {
    async token() {
      const current = client.getAccessToken();
      if (current === null) return '';
      if (!expired(current)) return current;
      await refresh();
      return client.getAccessToken() ?? '';
    },
    async renewAfterRefusal(refused) {
      const current = client.getAccessToken();
      if (current !== null && current !== refused) return current;
      await refresh();
      const renewed = client.getAccessToken();
      return renewed !== null && renewed !== refused ? renewed : null;
    },
  };
}
