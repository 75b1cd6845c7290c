// The registration call: creates the machine's record before its agent is installed.
import { apiClient } from '../../core/api-client';
import { callService, type RequestClient } from '../../core/request/service-call';
import type { RegistrationValues } from './rules';

export const REGISTER_FAILED = 'Failed to register virtual machine.';

export type Client = RequestClient;

/** Values go as typed or chosen; the work email is only checked, not sent. */
export function registrationBody(values: RegistrationValues): Record<string, unknown> {
  return {
    name: values.name,
    employeeName: values.employeeName,
    department: values.department,
    operatingSystem: values.operatingSystem,
    tailscaleAddress: values.tailscaleAddress,
    agentVersion: values.agentVersion,
    displays: [],
  };
}

export async function registerMachine(values: RegistrationValues, client: Client = apiClient): Promise<void> {
  await callService(client, '/api/vms', REGISTER_FAILED, {
    method: 'POST',
    body: JSON.stringify(registrationBody(values)),
  });
}
