// The stand-in's side of the guard end-to-end tests: another administrator's save of a
// machine's website filter, made through the service's own calls.
import { accessToken, fleet, type FleetMachine } from './hub-control';
import { standInOrigin } from './stand-in';

export const guard = {
  async changeMachineFilterElsewhere(index: number, blockedDomains: string[]): Promise<void> {
    const machine = (await fleet())[index] as FleetMachine;
    const url = `${standInOrigin}/api/web-filter-policies/vm/${encodeURIComponent(machine.id)}`;
    const headers = { 'Content-Type': 'application/json', Authorization: `Bearer ${await accessToken()}` };
    const current = (await (await fetch(url, { headers })).json()) as Record<string, unknown>;
    const answer = await fetch(url, { method: 'PUT', headers, body: JSON.stringify({ ...current, blockedDomains }) });
    if (!answer.ok) throw new Error(`web filter: ${answer.status} ${await answer.text()}`);
  },
};
