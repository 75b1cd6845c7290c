import { describe, expect, it } from 'vitest';
import { ApiError } from '../api-error';
import { callService, type CallOptions, type RequestClient, type ServiceReply } from './service-call';

const FAIL = 'Failed to load things.';

/** A client that answers every request with `answer`, recording what it was sent. */
function answering(answer: () => Response | Promise<Response>) {
  const sent: Array<{ path: string; init: RequestInit | undefined }> = [];
  const client: RequestClient = {
    request: async (path, init) => {
      sent.push({ path, init });
      return answer();
    },
  };
  return { client, sent };
}

const reply = (status: number, body: string | null) => () => new Response(body, { status });

async function failureOf(promise: Promise<unknown>): Promise<ApiError> {
  const error = await promise.then(
    () => null,
    (raised: unknown) => raised,
  );
  expect(error).toBeInstanceOf(ApiError);
  return error as ApiError;
}

describe('a call the service refuses', () => {
  it.each([
    ['a message', 409, '{"message":"In use.","code":"in_use"}', {}, 'In use.', null],
    ['an error member only', 400, '{"error":"Bad thing"}', {}, 'Bad thing', null],
    ['a body that is not JSON', 500, 'oops', {}, FAIL, null],
    ['an empty body', 503, null, {}, FAIL, null],
    ['JSON without a message', 404, '{"detail":"x"}', {}, FAIL, null],
    [
      'with its code: a message and code',
      409,
      '{"message":"Locked","code":"locked"}',
      { withCode: true },
      'Locked',
      'locked',
    ],
    ['with its code: an error member gives the fixed text', 403, '{"error":"E"}', { withCode: true }, FAIL, null],
    ['with its code: a message that is not text', 429, '{"message":7,"code":"slow"}', { withCode: true }, FAIL, 'slow'],
  ] as const)('%s raises an ApiError with its text and status', async (_name, status, body, options, message, code) => {
    const { client } = answering(reply(status, body));
    const error = await failureOf(callService(client, '/api/things', FAIL, options as CallOptions));
    expect(error.message).toBe(message);
    expect(error.status).toBe(status);
    expect(error.code).toBe(code);
  });
});

describe('a refusal the caller reads as an answer', () => {
  it.each([
    ['a listed status is handed back with its body', 409, [409], true],
    ['another refusal is still raised', 403, [409], false],
  ] as const)('%s', async (_name, status, answers, handedBack) => {
    const { client } = answering(reply(status, '{"message":"Confirm first.","impact":{"n":2}}'));
    const outcome = await callService(client, '/api/things', FAIL, { answers }).then(
      async (got) => ({ status: got.status, body: await got.json() }),
      (raised: unknown) => raised,
    );
    if (handedBack) expect(outcome).toEqual({ status, body: { message: 'Confirm first.', impact: { n: 2 } } });
    else expect(outcome).toEqual(new ApiError('Confirm first.', status));
  });
});

describe('a call that never reaches the service', () => {
  it('a failed connection raises the fixed text with status 0', async () => {
    const { client } = answering(() => Promise.reject(new TypeError('Failed to fetch')));
    const error = await failureOf(callService(client, '/api/things', FAIL));
    expect(error.message).toBe(FAIL);
    expect(error.status).toBe(0);
  });

  it('an abort passes through unchanged', async () => {
    const abort = new DOMException('The operation was aborted.', 'AbortError');
    const { client } = answering(() => Promise.reject(abort));
    await expect(callService(client, '/api/things', FAIL)).rejects.toBe(abort);
  });
});

describe('what a call sends', () => {
  it('the method, body and signal go to the client; no empty signal and no kit option', async () => {
    const { client, sent } = answering(reply(204, null));
    const signal = new AbortController().signal;
    await callService(client, '/api/a', FAIL, { method: 'POST', body: '{}', withCode: true, signal });
    await callService(client, '/api/b', FAIL, { signal: undefined });
    expect(sent).toEqual([
      { path: '/api/a', init: { method: 'POST', body: '{}', signal } },
      { path: '/api/b', init: {} },
    ]);
  });
});

describe('decoding a successful answer', () => {
  const decoders: Record<string, (r: ServiceReply) => Promise<unknown>> = {
    json: (r) => r.json(),
    object: (r) => r.object(),
    array: (r) => r.array(),
  };

  it.each([
    ['json', '{"a":1}', { a: 1 }],
    ['json', 'null', null],
    ['json', '"text"', 'text'],
    ['object', '{"a":1}', { a: 1 }],
    ['array', '[1,{"a":2}]', [1, { a: 2 }]],
    ['array', '[]', []],
  ])('%s reads %s', async (decoder, body, expected) => {
    const { client } = answering(reply(200, body));
    const answer = await callService(client, '/api/things', FAIL);
    expect(await decoders[decoder]!(answer)).toEqual(expected);
  });

  it.each([
    ['json', 'not json'],
    ['json', ''],
    ['object', 'not json'],
    ['object', 'null'],
    ['object', '[{"a":1}]'],
    ['object', '"text"'],
    ['array', '{"items":[]}'],
    ['array', 'null'],
    ['array', '<html>'],
  ])('%s of %j fails with the fixed text and the status', async (decoder, body) => {
    const { client } = answering(reply(200, body));
    const answer = await callService(client, '/api/things', FAIL);
    const error = await failureOf(decoders[decoder]!(answer));
    expect(error.message).toBe(FAIL);
    expect(error.status).toBe(200);
  });

  it('bytes hands back the raw body', async () => {
    const { client } = answering(() => new Response(new Uint8Array([1, 2, 3]), { status: 200 }));
    const answer = await callService(client, '/api/file', FAIL);
    expect([...new Uint8Array(await answer.bytes())]).toEqual([1, 2, 3]);
  });

  it('a wrapper that finds the wrong shape fails with the fixed text', async () => {
    const { client } = answering(reply(201, '{}'));
    const answer = await callService(client, '/api/things', FAIL);
    const error = await failureOf(Promise.resolve().then(() => answer.fail()));
    expect([error.message, error.status]).toEqual([FAIL, 201]);
  });
});
