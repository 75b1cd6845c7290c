// Whether the fleet list says what the estate is. A load that failed before
// any list arrived leaves the fleet unknown, and unknown never reads as "none":
// views that list or count machines show that the list is not loaded instead
// of an empty fleet and zeros.
import { healthSummary, type HealthSummary } from './health';
import type { ConsoleStatus } from './workstation';

/**
 * `loading`: the first load runs; `current`: the last load succeeded;
 * `stale`: a later load failed and the last good list stays; `unknown`: no
 * load has succeeded and one failed.
 */
export type FleetKnowledge = 'loading' | 'current' | 'stale' | 'unknown';

export interface FleetLoadState {
  loaded: boolean;
  error: unknown;
}

export function fleetKnowledge(fleet: FleetLoadState): FleetKnowledge {
  if (fleet.error) return fleet.loaded ? 'stale' : 'unknown';
  return fleet.loaded ? 'current' : 'loading';
}

/** Where a view would list machines or count them while none are known. */
export const FLEET_NOT_LOADED = 'Virtual machines not loaded';
/** While the first list is on its way: an empty list is not yet "none". */
export const FLEET_CHECKING = 'Checking the estate…';
/** In place of insights drawn from an empty fleet. */
export const NOTHING_KNOWN_TO_REPORT = 'The machine list is not loaded, so there is nothing to report.';
/** In place of a figure counted over machines. */
export const UNKNOWN_FIGURE = '—';

/** The health line; "No VMs enrolled" only once a list has said so. */
export function knownHealth(
  statuses: readonly ConsoleStatus[],
  knowledge: FleetKnowledge,
  summarise: (statuses: readonly ConsoleStatus[]) => HealthSummary = healthSummary,
): HealthSummary {
  if (knowledge === 'unknown') return { label: FLEET_NOT_LOADED, tone: 'neutral' };
  if (knowledge === 'loading') return { label: FLEET_CHECKING, tone: 'neutral' };
  return summarise(statuses);
}
