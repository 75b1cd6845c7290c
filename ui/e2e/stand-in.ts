// The stand-in service as the end-to-end tests see it: its address, its demo accounts (read from
// its settings file, so the tests never carry passwords of their own) and its test-control API.
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const standInOrigin: string = (process.env.VT_E2E_ORIGIN ?? 'http://127.0.0.1:5080').replace(/\/+$/, '');

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');

export interface DemoAdministrator {
  email: string;
  displayName: string;
  role: string;
  password: string;
  totpSecret?: string;
  recoveryCodes?: string[];
  status?: string;
}

export interface DemoEmployee {
  email: string;
  displayName: string;
  password: string;
  status?: string;
  mustChangePassword?: boolean;
}

interface DemoSettings {
  administrators: DemoAdministrator[];
  employees: DemoEmployee[];
  ssoConnections: Array<{ id: string; displayName: string; accountEmail: string }>;
}

let settings: DemoSettings | null = null;

export function demoSettings(): DemoSettings {
  settings ??= JSON.parse(
    readFileSync(process.env.VT_DEMO_SETTINGS ?? path.join(repo, 'demo-service', 'settings.json'), 'utf8'),
  ) as DemoSettings;
  return settings;
}

function pick<T>(list: T[], what: string, test: (item: T) => boolean): T {
  const found = list.find(test);
  if (!found) throw new Error(`the stand-in's settings have no ${what}`);
  return found;
}

const active = (status?: string) => status === undefined || status === 'Active';

/** A super administrator who signs in with the password alone. */
export function superAdministrator(): DemoAdministrator {
  return pick(
    demoSettings().administrators,
    'super administrator without a code',
    (a) => a.role === 'SuperAdministrator' && !a.totpSecret && active(a.status),
  );
}

/** An administrator whose sign-in asks for a one-time code. */
export function twoFactorAdministrator(): DemoAdministrator & { totpSecret: string } {
  return pick(
    demoSettings().administrators,
    'administrator with a one-time code',
    (a) => Boolean(a.totpSecret) && active(a.status),
  ) as DemoAdministrator & { totpSecret: string };
}

/** An administrator with a one-time code and unused recovery codes. */
export function recoveryCodeAdministrator(): DemoAdministrator & { recoveryCodes: [string, ...string[]] } {
  return pick(
    demoSettings().administrators,
    'administrator with recovery codes',
    (a) => Boolean(a.totpSecret) && (a.recoveryCodes?.length ?? 0) > 0 && active(a.status),
  ) as DemoAdministrator & {
    recoveryCodes: [string, ...string[]];
  };
}

export function employee(): DemoEmployee {
  return pick(demoSettings().employees, 'active employee', (e) => active(e.status) && !e.mustChangePassword);
}

export async function control(method: string, route: string, body?: unknown): Promise<Response> {
  const response = await fetch(`${standInOrigin}/__test/${route}`, {
    method,
    headers: body === undefined ? {} : { 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  if (!response.ok) throw new Error(`test control ${method} ${route}: ${response.status} ${await response.text()}`);
  return response;
}

export const standIn = {
  /** Back to the seed: accounts, sessions, faults, rate limits. */
  async reset(): Promise<void> {
    await control('POST', 'reset');
    await control('DELETE', 'requests');
  },
  async refuseRefresh(on: boolean): Promise<void> {
    await control('POST', 'refresh/refuse', { on });
  },
  async expireRefreshCookies(): Promise<void> {
    await control('POST', 'refresh/expire-all');
  },
  /** The next `count` calls of `path` answer `status` with `body` (JSON) instead. */
  async failNext(path: string, count: number, status: number, body?: unknown): Promise<void> {
    await control('POST', 'fault', { path, count, status, ...(body === undefined ? {} : { body }) });
  },
  /** Attaches an employee account to a machine (which blocks its deletion), or detaches it with null. */
  async attachEmployeeAccount(vmId: string, employeeAccountId: string | null): Promise<void> {
    await control(
      'POST',
      `vms/${encodeURIComponent(vmId)}/employee-account`,
      employeeAccountId === null ? null : { employeeAccountId },
    );
  },
  /** The presence a machine reports until the next reset. */
  async setPresence(vmId: string, notificationState: string, activeViewerCount: number): Promise<void> {
    await control('POST', `vms/${encodeURIComponent(vmId)}/presence`, { notificationState, activeViewerCount });
  },
  /** Overrides the media-archive save status (intake, oldest pending, server space, last save) until the next reset. */
  async setMediaStatus(overrides: Record<string, unknown>): Promise<void> {
    await control('POST', 'media/status', overrides);
  },
  /** How many calls of `path` the stand-in received since the last reset. */
  async calls(path: string): Promise<number> {
    const response = await control('GET', `requests?path=${encodeURIComponent(path)}`);
    return ((await response.json()) as { count: number }).count;
  },
};
