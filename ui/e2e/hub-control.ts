// The stand-in's hub controls and fleet as the hub's end-to-end tests use them.
import { standInOrigin, superAdministrator } from './stand-in';

async function control(method: string, route: string, body?: unknown): Promise<unknown> {
  const response = await fetch(`${standInOrigin}/__test/${route}`, {
    method,
    headers: body === undefined ? {} : { 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  if (!response.ok) throw new Error(`test control ${method} ${route}: ${response.status} ${await response.text()}`);
  return response.status === 204 ? null : response.json();
}

export interface FleetMachine {
  id: string;
  name: string;
  employeeName: string;
  status: string;
}

export interface BreakEvent {
  kind: string;
  virtualMachineId: string;
  who: string;
}

export const hub = {
  /** Sets one machine's status in the fleet and publishes "VmStatusChanged" for it. */
  async setStatus(id: string, status: string): Promise<void> {
    await control('POST', 'hub/vm-status', { id, status });
  },
  /** Starts or ends a break and publishes "BreakChanged". */
  async break(
    virtualMachineId: string,
    kind: 'Started' | 'Ended',
    plannedDurationSeconds?: number,
  ): Promise<BreakEvent> {
    const answer = (await control('POST', 'hub/break', {
      virtualMachineId,
      kind,
      ...(plannedDurationSeconds === undefined ? {} : { plannedDurationSeconds }),
    })) as { event: BreakEvent };
    return answer.event;
  },
  /** Publishes any event to the status connections, as given. */
  async push(event: string, ...args: unknown[]): Promise<void> {
    await control('POST', 'hub/push', { event, arguments: args });
  },
  /** Drops every hub connection abruptly, so clients reconnect by themselves. */
  async drop(): Promise<void> {
    await control('POST', 'hub/drop');
  },
  /** Refuses new hub connections for this many seconds (0 lifts it). */
  async refuse(seconds: number): Promise<void> {
    await control('POST', 'hub/refuse', { seconds });
  },
  /** Holds the stand-in's simulated status and break changes still, or lets them run. */
  async simulation(on: boolean): Promise<void> {
    await control('POST', 'hub/simulation', { on });
  },
  async statusConnections(): Promise<number> {
    return ((await control('GET', 'hub/connections')) as { statusConnections: number }).statusConnections;
  },
};

/** A super administrator's access token for calls the tests make through the API themselves. */
export async function accessToken(): Promise<string> {
  const admin = superAdministrator();
  const login = await fetch(`${standInOrigin}/api/auth/login`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ email: admin.email, password: admin.password, totpCode: null }),
  });
  return ((await login.json()) as { accessToken: string }).accessToken;
}

/** The whole fleet as the service lists it, through the API with a token of its own. */
export async function fleet(): Promise<FleetMachine[]> {
  const token = await accessToken();
  const machines: FleetMachine[] = [];
  for (let page = 1; ; page++) {
    const response = await fetch(`${standInOrigin}/api/vms?page=${page}&pageSize=500`, {
      headers: { Authorization: `Bearer ${token}` },
    });
    const body = (await response.json()) as { items: FleetMachine[]; totalCount: number };
    machines.push(...body.items);
    if (body.items.length === 0 || machines.length >= body.totalCount) return machines;
  }
}

/** Registers a machine through the API, as the console's "Add VM" does; answers the new record. */
export async function addMachine(fields: {
  name: string;
  employeeName: string;
  department: string;
  tailscaleAddress: string;
}): Promise<FleetMachine & { vmCode: string }> {
  const response = await fetch(`${standInOrigin}/api/vms`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${await accessToken()}` },
    body: JSON.stringify({ ...fields, operatingSystem: 'Windows 11 Pro', agentVersion: '2.4.1', displays: [] }),
  });
  if (response.status !== 201)
    throw new Error(`registering ${fields.name}: ${response.status} ${await response.text()}`);
  return (await response.json()) as FleetMachine & { vmCode: string };
}

/**
 * The seeded fleet of 40 with statuses set by position, so the figures are known here and not
 * worked out again by the tests: 0-29 Online, 30-32 Error, 33 AgentStopped, 34 UpdateRequired,
 * 35 Connecting, 36 Reconnecting, 37-38 Offline, 39 Maintenance (a word the console does not
 * know, so offline). Every machine has its own employee.
 */
export const KNOWN_FLEET = {
  total: 40,
  online: 30,
  attention: 5,
  transitional: 2,
  offline: 3,
  people: 40,
  uptime: '75.0%',
  firstAttention: 30,
} as const;

const KNOWN_STATUS = (position: number): string =>
  position < 30
    ? 'Online'
    : position < 33
      ? 'Error'
      : (['AgentStopped', 'UpdateRequired', 'Connecting', 'Reconnecting', 'Offline', 'Offline', 'Maintenance'][
          position - 33
        ] as string);

/** Sets the statuses of KNOWN_FLEET (holding the simulation first) and answers the fleet. */
export async function knownFleet(): Promise<FleetMachine[]> {
  await hub.simulation(false);
  const machines = await fleet();
  if (machines.length !== KNOWN_FLEET.total)
    throw new Error(`the stand-in's seed has ${machines.length} machines, not ${KNOWN_FLEET.total}`);
  await Promise.all(
    machines.map((m, i) => (m.status === KNOWN_STATUS(i) ? undefined : hub.setStatus(m.id, KNOWN_STATUS(i)))),
  );
  return fleet();
}
