// The error kind that callers branch on (status, service code) and the two
// helpers that turn a failed response into the text a page shows.

export class ApiError extends Error {
  readonly status: number;
  readonly code: string | null;

  constructor(message: string, status: number, code: string | null = null) {
    super(message);
    this.name = 'ApiError';
    this.status = status;
    this.code = code;
  }
}

export function isApiError(value: unknown): value is ApiError {
  return value instanceof ApiError;
}

async function readJsonBody(response: Response): Promise<unknown> {
  try {
    const text = await response.text();
    return JSON.parse(text) as unknown;
  } catch {
    return undefined;
  }
}

function member(body: unknown, name: string): unknown {
  if (body === null || typeof body !== 'object' || Array.isArray(body)) return undefined;
  return (body as Record<string, unknown>)[name];
}

function asText(value: unknown): string {
  if (typeof value === 'string') return value;
  return typeof value === 'object' ? JSON.stringify(value) : String(value);
}

/** The service's `message`, else its `error`, else the wrapper's own text. */
export async function readErrorText(response: Response, failureText: string): Promise<string> {
  const body = await readJsonBody(response);
  const message = member(body, 'message');
  if (message !== undefined && message !== null) return asText(message);
  const error = member(body, 'error');
  if (error !== undefined && error !== null) return asText(error);
  return failureText;
}

/** Like readErrorText, but only a text `message` counts, and `code` travels along. */
export async function toApiError(response: Response, failureText: string): Promise<ApiError> {
  const body = await readJsonBody(response);
  const message = member(body, 'message');
  const code = member(body, 'code');
  return new ApiError(
    typeof message === 'string' ? message : failureText,
    response.status,
    typeof code === 'string' ? code : null,
  );
}

/** The text a page shows for any raised value, or its own fallback. */
export function errorMessage(error: unknown, fallback: string): string {
  if (error instanceof Error && error.message !== '') return error.message;
  if (typeof error === 'string' && error !== '') return error;
  return fallback;
}
