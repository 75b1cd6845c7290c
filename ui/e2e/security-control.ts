// The stand-in's test control of security violations: what an agent would report,
// and the violations' clock moved on so auto-release timers come due.
import { control } from './stand-in';

export const security = {
  async raise(fields: {
    virtualMachineId: string;
    type?: string;
    severity?: string;
    lock?: boolean;
    snapshot?: boolean;
    detail?: string;
  }) {
    return (await (await control('POST', 'security/violations', fields)).json()) as { id: string };
  },
  async advance(minutes: number): Promise<{ released: number }> {
    return (await (await control('POST', 'security/advance', { minutes })).json()) as { released: number };
  },
};
