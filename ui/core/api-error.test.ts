import { describe, expect, it } from 'vitest';
import { ApiError, errorMessage, isApiError, readErrorText, toApiError } from './api-error';

const FAIL = 'Failed to load things.';
const reply = (body: string, status = 400) => new Response(body, { status });

describe('readErrorText', () => {
  it.each([
    ['a message', '{"message":"Nope."}', 'Nope.'],
    ['an error only', '{"error":"Bad thing"}', 'Bad thing'],
    ['both: message wins', '{"message":"M","error":"E"}', 'M'],
    ['a null message: error used', '{"message":null,"error":"E"}', 'E'],
    ['a numeric message', '{"message":42}', '42'],
    ['an object message is shown as its JSON', '{"message":{"a":1}}', '{"a":1}'],
    ['an empty message is still a message', '{"message":""}', ''],
    ['no known member', '{"detail":"x"}', FAIL],
    ['a body that is not JSON', '<html>oops</html>', FAIL],
    ['an empty body', '', FAIL],
    ['a JSON text', '"just text"', FAIL],
    ['a JSON array', '[{"message":"x"}]', FAIL],
    ['JSON null', 'null', FAIL],
  ])('%s', async (_name, body, expected) => {
    expect(await readErrorText(reply(body), FAIL)).toBe(expected);
  });
});

describe('toApiError', () => {
  it.each([
    ['a message and code', '{"message":"Locked","code":"locked"}', 409, 'Locked', 'locked'],
    ['an error only gives the failure text', '{"error":"E"}', 400, FAIL, null],
    ['a message that is not text is ignored', '{"message":7,"code":"c"}', 403, FAIL, 'c'],
    ['a code that is not text is dropped', '{"message":"M","code":5}', 429, 'M', null],
    ['a body that is not JSON', 'Service Unavailable', 503, FAIL, null],
    ['an empty body', '', 401, FAIL, null],
  ])('%s', async (_name, body, status, message, code) => {
    const error = await toApiError(reply(body, status), FAIL);
    expect(error).toBeInstanceOf(ApiError);
    expect(error).toBeInstanceOf(Error);
    expect(error.name).toBe('ApiError');
    expect(error.message).toBe(message);
    expect(error.status).toBe(status);
    expect(error.code).toBe(code);
    expect(isApiError(error)).toBe(true);
  });

  it('a plain error is not an ApiError', () => {
    expect(isApiError(new Error('x'))).toBe(false);
  });
});

describe('errorMessage', () => {
  it.each([
    ['an error with a message', new Error('Shown'), 'Shown'],
    ['an error without one', new Error(''), 'Fallback'],
    ['a text', 'Text', 'Text'],
    ['nothing', undefined, 'Fallback'],
    ['an object', { message: 'not an Error' }, 'Fallback'],
  ])('%s', (_name, value, expected) => {
    expect(errorMessage(value, 'Fallback')).toBe(expected);
  });
});
