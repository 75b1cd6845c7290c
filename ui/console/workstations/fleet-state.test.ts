import { describe, expect, it } from 'vitest';
import { FLEET_CHECKING, FLEET_NOT_LOADED, fleetKnowledge, knownHealth, type FleetKnowledge } from './fleet-state';

const failure = { message: 'The machine store is unavailable.', code: null };

describe('what is known of the fleet', () => {
  it.each([
    ['before the first load answers', { loaded: false, error: null }, 'loading'],
    ['after a successful load', { loaded: true, error: null }, 'current'],
    ['after a failed load that followed a good one', { loaded: true, error: failure }, 'stale'],
    ['after a failed load with none good before it', { loaded: false, error: failure }, 'unknown'],
  ] as const)('%s', (_name, fleet, expected) => {
    expect(fleetKnowledge(fleet)).toBe(expected);
  });
});

describe('the health line over what is known', () => {
  it.each([
    ['an unknown fleet is not loaded, not empty', [], 'unknown', FLEET_NOT_LOADED, 'neutral'],
    ['an unknown fleet with records still reads as not loaded', ['connected'], 'unknown', FLEET_NOT_LOADED, 'neutral'],
    ['a fleet still loading is being checked, not empty', [], 'loading', FLEET_CHECKING, 'neutral'],
    ['a current empty fleet has nothing enrolled', [], 'current', 'No VMs enrolled', 'neutral'],
    ['a stale fleet keeps its last summary', ['connected', 'offline'], 'stale', '1 offline', 'warning'],
  ] as const)('%s', (_name, statuses, knowledge, label, tone) => {
    expect(knownHealth(statuses, knowledge as FleetKnowledge)).toEqual({ label, tone });
  });
});
