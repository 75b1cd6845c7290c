// The employee's session: one bearer token kept in the window's session store,
// no cookies, no refresh. The console's sign-in hands employees over through it.
import { ApiError, readErrorText, toApiError } from '../../core/api-error';
import { CLIENT_HEADER, CLIENT_NAME, type FetchFunction } from '../../core/api-client';
import { API_ORIGIN } from '../../core/config';
import { callService } from '../../core/request/service-call';
import { sessionStore, type GuardedStore } from '../../core/storage';
import { readEmployeeProfile, type EmployeeProfile } from './employee-profile';

export const EMPLOYEE_TOKEN_KEY = 'varnelpro.employee.token';

export const EMPLOYEE_SIGN_IN_FAILED = 'Sign in failed.';
export const EMPLOYEE_TOO_MANY_ATTEMPTS = 'Too many attempts. Please wait a minute and try again.';
export const RESET_LINK_FAILED = 'Could not start a password reset.';
export const PROFILE_LOAD_FAILED = 'Failed to load your profile.';
export const PASSWORD_CHANGE_FAILED = 'Failed to change your password.';
export const REGISTRATION_FAILED = 'Registration failed.';
export const PASSWORD_RESET_FAILED = 'Could not reset your password.';

/** What an employee types to register; `jobTitle` may be empty. */
export interface EmployeeRegistration {
  email: string;
  password: string;
  displayName: string;
  vmCode: string;
  jobTitle: string;
}

export interface EmployeeSignInResult {
  accessToken: string;
  employee: EmployeeProfile | null;
}

export interface EmployeeSessionDeps {
  origin: string;
  fetch: FetchFunction;
  store: GuardedStore;
}

export interface EmployeeSession {
  getToken(): string | null;
  hasToken(): boolean;
  setToken(token: string | null): void;
  /** The portal's authorised request: bearer token, no cookies, no retry. */
  request(path: string, options?: RequestInit): Promise<Response>;
  signIn(email: string, password: string): Promise<EmployeeSignInResult>;
  /** Answers the service's `message`, or null when it sent none. */
  requestPasswordReset(email: string): Promise<string | null>;
  /** Registers a pending account; answers the service's `message`, or null when it sent none. */
  register(registration: EmployeeRegistration): Promise<string | null>;
  /** Sets a new password with the token of a reset link. */
  resetPassword(token: string, newPassword: string): Promise<void>;
  signOut(): void;
  loadProfile(signal?: AbortSignal): Promise<EmployeeProfile>;
  /** Answers the profile as it stands after the change. */
  changePassword(currentPassword: string, newPassword: string): Promise<EmployeeProfile>;
}

function hasBody(body: BodyInit | null | undefined): boolean {
  return body !== undefined && body !== null;
}

function isMultipart(body: BodyInit | null | undefined): boolean {
  return typeof FormData !== 'undefined' && body instanceof FormData;
}

export function createEmployeeSession(deps: EmployeeSessionDeps): EmployeeSession {
  // Read once at start; every change is written back.
  let token: string | null = deps.store.read(EMPLOYEE_TOKEN_KEY);
  if (token === '') token = null;

  const setToken = (next: string | null): void => {
    token = next === '' ? null : next;
    if (token === null) deps.store.remove(EMPLOYEE_TOKEN_KEY);
    else deps.store.write(EMPLOYEE_TOKEN_KEY, token);
  };

  const request = async (path: string, options: RequestInit = {}): Promise<Response> => {
    const sentWith = token;
    const headers = new Headers(options.headers);
    headers.set(CLIENT_HEADER, CLIENT_NAME);
    if (sentWith !== null) headers.set('Authorization', `Bearer ${sentWith}`);
    if (hasBody(options.body) && !isMultipart(options.body) && !headers.has('Content-Type')) {
      headers.set('Content-Type', 'application/json');
    }
    const response = await deps.fetch(deps.origin + path, { ...options, headers, credentials: 'omit' });
    // A late 401 must not drop a token obtained by a newer sign-in.
    if (response.status === 401 && token === sentWith) setToken(null);
    return response;
  };

  const signIn = async (email: string, password: string): Promise<EmployeeSignInResult> => {
    let response: Response;
    try {
      response = await deps.fetch(deps.origin + '/api/employee/auth/login', {
        method: 'POST',
        headers: { 'Content-Type': 'application/json', [CLIENT_HEADER]: CLIENT_NAME },
        body: JSON.stringify({ email, password }),
        credentials: 'omit',
      });
    } catch {
      throw new ApiError(EMPLOYEE_SIGN_IN_FAILED, 0, null);
    }
    if (!response.ok) {
      throw await toApiError(response, response.status === 429 ? EMPLOYEE_TOO_MANY_ATTEMPTS : EMPLOYEE_SIGN_IN_FAILED);
    }
    let body: { accessToken?: unknown; employee?: unknown } | null;
    try {
      body = (await response.json()) as typeof body;
    } catch {
      body = null;
    }
    const accessToken = body?.accessToken;
    if (typeof accessToken !== 'string' || accessToken === '') {
      // A success without a token would leave the portal signed out anyway.
      throw new ApiError(EMPLOYEE_SIGN_IN_FAILED, response.status, null);
    }
    setToken(accessToken);
    return {
      accessToken,
      employee: readEmployeeProfile(body?.employee),
    };
  };

  // The calls made before there is a session: only the content type, no token, no client header.
  const postAnonymous = async (path: string, body: object, failure: string): Promise<Response> => {
    let response: Response;
    try {
      response = await deps.fetch(deps.origin + path, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify(body),
        credentials: 'omit',
      });
    } catch {
      // An unreachable service gets the call's own text, not the browser's.
      throw new Error(failure);
    }
    if (!response.ok) throw new Error(await readErrorText(response, failure));
    return response;
  };

  const messageOf = async (response: Response): Promise<string | null> => {
    try {
      const message = ((await response.json()) as { message?: unknown } | null)?.message;
      return typeof message === 'string' && message !== '' ? message : null;
    } catch {
      return null;
    }
  };

  const requestPasswordReset = async (email: string): Promise<string | null> =>
    messageOf(await postAnonymous('/api/employee/auth/forgot-password', { email }, RESET_LINK_FAILED));

  const register = async (registration: EmployeeRegistration): Promise<string | null> => {
    const { jobTitle, ...required } = registration;
    const body = jobTitle === '' ? required : { ...required, jobTitle };
    return messageOf(await postAnonymous('/api/employee/auth/register', body, REGISTRATION_FAILED));
  };

  const resetPassword = async (resetToken: string, newPassword: string): Promise<void> => {
    const response = await postAnonymous(
      '/api/employee/auth/reset-password',
      { token: resetToken, newPassword },
      PASSWORD_RESET_FAILED,
    );
    // Read to its end so the connection is free again; what it says is not used.
    await response.text().catch(() => undefined);
  };

  const signOut = (): void => {
    // The request captures the token before it is cleared; its outcome is ignored.
    request('/api/employee/logout', { method: 'POST' }).catch(() => undefined);
    setToken(null);
  };

  const session = { request };

  const loadProfile = async (signal?: AbortSignal): Promise<EmployeeProfile> => {
    const reply = await callService(session, '/api/employee/me', PROFILE_LOAD_FAILED, signal ? { signal } : {});
    return readEmployeeProfile(await reply.json()) ?? reply.fail();
  };

  const changePassword = async (currentPassword: string, newPassword: string): Promise<EmployeeProfile> => {
    const reply = await callService(session, '/api/employee/change-password', PASSWORD_CHANGE_FAILED, {
      method: 'POST',
      body: JSON.stringify({ currentPassword, newPassword }),
    });
    return readEmployeeProfile(await reply.json()) ?? reply.fail();
  };

  return {
    getToken: () => token,
    hasToken: () => token !== null,
    setToken,
    request,
    signIn,
    requestPasswordReset,
    register,
    resetPassword,
    signOut,
    loadProfile,
    changePassword,
  };
}

/** The window's employee session. */
export const employeeSession: EmployeeSession = createEmployeeSession({
  origin: API_ORIGIN,
  fetch: (input, init) => globalThis.fetch(input, init),
  store: sessionStore,
});
