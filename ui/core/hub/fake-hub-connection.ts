// A hub connection driven by the test: it records subscriptions and lets the
// test start, lose, re-establish and close it, and answer its invocations.
import type { HubConnectionPort } from './hub-connection';
import { createHubTransport } from './hub-transport';

export class FakeHubConnection implements HubConnectionPort {
  readonly handlers = new Map<string, (...args: unknown[]) => void>();
  readonly reconnecting: Array<(error?: Error) => void> = [];
  readonly reconnected: Array<(id?: string) => void> = [];
  readonly closed: Array<(error?: Error) => void> = [];
  readonly invocations: Array<{ method: string; args: unknown[] }> = [];
  started = 0;
  stopped = 0;
  private readonly refusals = new Map<string, string>();
  private settleStart: { resolve: () => void; reject: (error: Error) => void } | null = null;

  on(event: string, handler: (...args: unknown[]) => void): void {
    this.handlers.set(event, handler);
  }

  invoke(method: string, ...args: unknown[]): Promise<unknown> {
    this.invocations.push({ method, args });
    const refusal = this.refusals.get(method);
    return refusal === undefined ? Promise.resolve(null) : Promise.reject(new Error(refusal));
  }

  /** Later invocations of `method` fail with `message`, as a server's error completion does. */
  refuse(method: string, message: string): void {
    this.refusals.set(method, message);
  }

  start(): Promise<void> {
    this.started++;
    return new Promise<void>((resolve, reject) => {
      this.settleStart = { resolve, reject };
    });
  }

  stop(): Promise<void> {
    this.stopped++;
    return Promise.resolve();
  }

  onreconnecting(callback: (error?: Error) => void): void {
    this.reconnecting.push(callback);
  }

  onreconnected(callback: (id?: string) => void): void {
    this.reconnected.push(callback);
  }

  onclose(callback: (error?: Error) => void): void {
    this.closed.push(callback);
  }

  finishStart(): void {
    this.settleStart?.resolve();
  }

  failStart(message = 'negotiation failed'): void {
    this.settleStart?.reject(new Error(message));
  }

  emit(event: string, ...args: unknown[]): void {
    this.handlers.get(event)?.(...args);
  }

  loseConnection(): void {
    for (const callback of this.reconnecting) callback(new Error('lost'));
  }

  reestablish(): void {
    for (const callback of this.reconnected) callback('again');
  }

  close(): void {
    for (const callback of this.closed) callback(new Error('gone'));
  }
}

/** A transport over fake connections, one per opening, kept in the order they were made. */
export function fakeHubTransport() {
  const connections: FakeHubConnection[] = [];
  const transport = createHubTransport(async () => {
    const connection = new FakeHubConnection();
    connections.push(connection);
    return connection;
  });
  return {
    transport,
    connections,
    at: (index: number) => connections[index] as FakeHubConnection,
    latest: () => connections[connections.length - 1] as FakeHubConnection,
  };
}
