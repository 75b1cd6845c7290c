// Policy records for the tests of this folder.
import type { PolicyRecord } from './api';
import { POLICY_KEYS, type PolicyKey, type PolicyToggles } from './capabilities';

/** Every switch off but the ones named. */
export function togglesWith(...on: PolicyKey[]): PolicyToggles {
  const toggles = {} as Record<PolicyKey, boolean>;
  for (const key of POLICY_KEYS) toggles[key] = on.includes(key);
  return toggles;
}

export function policyRecord(overrides: Partial<PolicyRecord> = {}): PolicyRecord {
  return {
    toggles: togglesWith('screenStreaming', 'antiTamper'),
    version: 0,
    updatedUtc: null,
    virtualMachineId: null,
    ...overrides,
  };
}
