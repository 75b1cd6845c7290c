// What a service call raised, checked to be an ApiError, for the tests of api wrappers.
import { expect } from 'vitest';
import { ApiError } from '../api-error';

export async function failureOf(promise: Promise<unknown>): Promise<ApiError> {
  const raised = await promise.then(
    () => null,
    (error: unknown) => error,
  );
  expect(raised).toBeInstanceOf(ApiError);
  return raised as ApiError;
}
