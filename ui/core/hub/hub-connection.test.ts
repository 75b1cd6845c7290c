import { afterEach, describe, expect, it, vi } from 'vitest';

// The SignalR module, replaced by a builder that records how it was configured.
const recorded = vi.hoisted(() => ({
  calls: [] as Array<[string, unknown[]]>,
  options: null as null | { accessTokenFactory?: () => string | Promise<string>; [key: string]: unknown },
}));

vi.mock('@microsoft/signalr', () => {
  class JsonHubProtocol {
    readonly name = 'json';
    readonly version = 2;
  }
  class HubConnectionBuilder {
    withUrl(url: string, options: typeof recorded.options) {
      recorded.calls.push(['withUrl', [url]]);
      recorded.options = options;
      return this;
    }
    withHubProtocol(protocol: unknown) {
      recorded.calls.push(['withHubProtocol', [protocol]]);
      return this;
    }
    withAutomaticReconnect(delays: number[]) {
      recorded.calls.push(['withAutomaticReconnect', [delays]]);
      return this;
    }
    withServerTimeout(ms: number) {
      recorded.calls.push(['withServerTimeout', [ms]]);
      return this;
    }
    withKeepAliveInterval(ms: number) {
      recorded.calls.push(['withKeepAliveInterval', [ms]]);
      return this;
    }
    withStatefulReconnect() {
      recorded.calls.push(['withStatefulReconnect', []]);
      return this;
    }
    configureLogging(level: unknown) {
      recorded.calls.push(['configureLogging', [level]]);
      return this;
    }
    build() {
      return { built: true };
    }
  }
  abstract class HttpClient {
    abstract send(request: unknown): Promise<unknown>;
    getCookieString(): string {
      return '';
    }
  }
  class DefaultHttpClient extends HttpClient {
    send(): Promise<unknown> {
      return Promise.reject(new Error('no network in this test'));
    }
  }
  return {
    HubConnectionBuilder,
    JsonHubProtocol,
    HttpClient,
    DefaultHttpClient,
    NullLogger: { instance: {} },
    LogLevel: { None: 6 },
  };
});

import { hubUrl, signalRConnectionFactory } from './hub-connection';

afterEach(() => {
  recorded.calls.length = 0;
  recorded.options = null;
});

/** Tokens without an expiry claim, which the hub never refreshes on its own. */
function clientWith(token: () => string | null) {
  return { getAccessToken: token, refreshAccessToken: () => Promise.resolve(false) };
}

function call(name: string): unknown[] | undefined {
  return recorded.calls.find(([method]) => method === name)?.[1];
}

describe('hub connection settings', () => {
  it.each([
    ['http://127.0.0.1:5080', 'http://127.0.0.1:5080/hubs/monitor'],
    ['https://service.example/', 'https://service.example/hubs/monitor'],
  ])('origin %s reaches the hub at %s', (origin, url) => {
    expect(hubUrl(origin)).toBe(url);
  });

  it('builds the connection with the fixed schedule, timeouts, JSON protocol and no logging', async () => {
    const connection = await signalRConnectionFactory({
      origin: 'https://service.example',
      client: clientWith(() => 't'),
    })();
    expect(connection).toEqual({ built: true });
    expect(call('withUrl')).toEqual(['https://service.example/hubs/monitor']);
    expect(call('withAutomaticReconnect')).toEqual([[0, 2000, 10000, 30000]]);
    expect(call('withServerTimeout')).toEqual([30000]);
    expect(call('withKeepAliveInterval')).toEqual([15000]);
    expect(call('configureLogging')).toEqual([6]);
    expect(call('withHubProtocol')?.[0]).toMatchObject({ name: 'json', version: 2 });
    expect(call('withStatefulReconnect')).toBeUndefined();
    // Negotiation is kept and no transport is forced.
    expect(recorded.options?.skipNegotiation).not.toBe(true);
    expect(recorded.options?.transport).toBeUndefined();
    expect(recorded.options?.withCredentials).toBe(true);
  });

  it('asks for the current access token at every connection, empty when there is none', async () => {
    let token: string | null = 'first';
    await signalRConnectionFactory({ origin: 'https://service.example', client: clientWith(() => token) })();
    const provide = recorded.options?.accessTokenFactory;
    expect(provide).toBeTypeOf('function');
    expect(await provide?.()).toBe('first');
    token = 'renewed';
    expect(await provide?.()).toBe('renewed');
    token = null;
    expect(await provide?.()).toBe('');
  });
});
