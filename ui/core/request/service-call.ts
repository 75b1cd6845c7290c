// The request kit every page's api.ts uses: one call sends one request through
// the ApiClient, and its reply decodes the answer. Every failure is an ApiError
// whose message is the service's text or the call's fixed failure text.
import type { ApiClient } from '../api-client';
import { ApiError, readErrorText, toApiError } from '../api-error';
import { isFields, type Fields } from './fields';

export type RequestClient = Pick<ApiClient, 'request'>;

export interface CallOptions extends RequestInit {
  /**
   * For calls whose callers branch on the status or the service's code: only a
   * text `message` counts (an `error` member does not), and `code` travels along.
   */
  withCode?: boolean;
  /**
   * Refusal statuses that carry an answer the caller reads (a 409 that asks a
   * question): their reply is handed back instead of raised.
   */
  answers?: readonly number[];
}

function isAbort(error: unknown): boolean {
  return typeof error === 'object' && error !== null && (error as { name?: unknown }).name === 'AbortError';
}

/** A successful answer with the decoders a wrapper reads it through. */
export class ServiceReply {
  constructor(
    readonly response: Response,
    readonly failure: string,
  ) {}

  get status(): number {
    return this.response.status;
  }

  /** Raises the call's fixed text with the answer's status: an answer of the wrong shape. */
  fail(): never {
    throw new ApiError(this.failure, this.response.status);
  }

  /** The parsed body; a body that is not JSON fails. */
  async json(): Promise<unknown> {
    try {
      return (await this.response.json()) as unknown;
    } catch (error) {
      if (isAbort(error)) throw error;
      return this.fail();
    }
  }

  /** The body as a JSON object; anything else fails. */
  async object(): Promise<Fields> {
    const body = await this.json();
    return isFields(body) ? body : this.fail();
  }

  /** The body as a JSON list; anything else fails. */
  async array(): Promise<unknown[]> {
    const body = await this.json();
    return Array.isArray(body) ? (body as unknown[]) : this.fail();
  }

  /** The raw bytes of a download. */
  async bytes(): Promise<ArrayBuffer> {
    try {
      return await this.response.arrayBuffer();
    } catch (error) {
      if (isAbort(error)) throw error;
      return this.fail();
    }
  }
}

/**
 * Sends one request and hands back its successful answer. A refusal raises the
 * service's text with its status; a failed connection raises the fixed text
 * with status 0. An abort is passed on unchanged, so a closed view can tell it
 * from a failure.
 */
export async function callService(
  client: RequestClient,
  path: string,
  failure: string,
  options: CallOptions = {},
): Promise<ServiceReply> {
  const { withCode = false, answers = [], ...init } = options;
  if (init.signal === undefined) delete init.signal;
  let response: Response;
  try {
    response = await client.request(path, init);
  } catch (error) {
    if (isAbort(error)) throw error;
    throw new ApiError(failure, 0);
  }
  if (!response.ok && !answers.includes(response.status)) {
    if (withCode) throw await toApiError(response, failure);
    throw new ApiError(await readErrorText(response, failure), response.status);
  }
  return new ServiceReply(response, failure);
}

/** A call whose whole answer is its parsed JSON body. */
export async function callForJson(
  client: RequestClient,
  path: string,
  failure: string,
  options: CallOptions = {},
): Promise<unknown> {
  return (await callService(client, path, failure, options)).json();
}
