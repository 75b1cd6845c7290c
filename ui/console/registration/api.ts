// The registration call: creates the machine's record before its agent is installed.
import { apiClient, type ApiClient } from '../../core/api-client';
import { ApiError, readErrorText } from '../../core/api-error';
import type { RegistrationValues } from './rules';

export const REGISTER_FAILED = 'Failed to register virtual machine.';

export type Client = Pick<ApiClient, 'request'>;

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
  let response: Response;
  try {
    response = await client.request('/api/vms', { method: 'POST', body: JSON.stringify(registrationBody(values)) });
  } catch {
    throw new ApiError(REGISTER_FAILED, 0);
  }
  if (!response.ok) throw new ApiError(await readErrorText(response, REGISTER_FAILED), response.status);
}
