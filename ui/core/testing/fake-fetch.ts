// A recording fetch for unit tests: answers by "METHOD /path" and records each
// call with its parsed headers. Unrouted calls fail loudly.
import { vi } from 'vitest';

export interface RecordedCall {
  method: string;
  url: string;
  path: string;
  init: RequestInit;
  headers: Headers;
  body: unknown;
}

export type Route = (call: RecordedCall) => Response | Promise<Response>;

export function json(status: number, body: unknown): Response {
  return new Response(JSON.stringify(body), { status, headers: { 'Content-Type': 'application/json' } });
}

/** A route that answers 200 with the body as JSON. */
export const ok =
  (body: unknown): Route =>
  () =>
    json(200, body);

/** A route that answers the status with the body as JSON. */
export const status =
  (code: number, body: unknown = {}): Route =>
  () =>
    json(code, body);

export function routedFetch(routes: Record<string, Route | Route[]>) {
  const calls: RecordedCall[] = [];
  const counters = new Map<string, number>();
  const fetch = vi.fn(async (url: string, init: RequestInit = {}) => {
    const parsed = new URL(url);
    const method = (init.method ?? 'GET').toUpperCase();
    let body: unknown = init.body ?? null;
    if (typeof init.body === 'string') {
      try {
        body = JSON.parse(init.body);
      } catch {
        body = init.body;
      }
    }
    const call: RecordedCall = { method, url, path: parsed.pathname, init, headers: new Headers(init.headers), body };
    calls.push(call);
    const key = `${method} ${parsed.pathname}`;
    const route = routes[key];
    if (route === undefined) throw new Error(`unrouted request ${key}`);
    if (Array.isArray(route)) {
      // A list answers in turn; its last entry repeats.
      const n = counters.get(key) ?? 0;
      counters.set(key, n + 1);
      const handler = route[Math.min(n, route.length - 1)];
      if (!handler) throw new Error(`empty route ${key}`);
      return handler(call);
    }
    return route(call);
  });
  const count = (key: string) => calls.filter((c) => `${c.method} ${c.path}` === key).length;
  return { fetch, calls, count };
}
