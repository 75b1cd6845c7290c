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
  async break(virtualMachineId: string, kind: 'Started' | 'Ended', plannedDurationSeconds?: number): Promise<BreakEvent> {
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

/** The whole fleet as the service lists it, through the API with a token of its own. */
export async function fleet(): Promise<FleetMachine[]> {
  const admin = superAdministrator();
  const login = await fetch(`${standInOrigin}/api/auth/login`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ email: admin.email, password: admin.password, totpCode: null }),
  });
  const { accessToken } = (await login.json()) as { accessToken: string };
  const machines: FleetMachine[] = [];
  for (let page = 1; ; page++) {
    const response = await fetch(`${standInOrigin}/api/vms?page=${page}&pageSize=500`, {
      headers: { Authorization: `Bearer ${accessToken}` },
    });
    const body = (await response.json()) as { items: FleetMachine[]; totalCount: number };
    machines.push(...body.items);
    if (body.items.length === 0 || machines.length >= body.totalCount) return machines;
  }
}
