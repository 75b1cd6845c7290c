// What the machines report about their guards, said in one headline and a few notes.
export interface GuardStatus {
  virtualMachineId: string;
  isStale: boolean;
  blockingMechanism: string;
  blockedDomainCount: number;
  enforcementDowngradeReason: string | null;
  guardLastPlatformResult: string;
  guardServiceState: string;
  approvedGitHubLoginCount: number | null;
}

export const STATUS_UNKNOWN =
  'Could not load what the machines are reporting, so it is unknown whether this policy is in force. The policy itself is unaffected.';
export const NO_GUARDS =
  'No machine has reported a guard yet. Saving this policy stores it, but nothing is enforcing it until a machine running the guard checks in.';
const REFUSAL_CLEARS =
  ' This clears itself: the guard discards a credential refused three times running, and the agent re-issues one within the half hour.';

export interface GuardSummary {
  headline: string;
  attention: boolean;
  notes: string[];
}

/** null statuses: the load failed. */
export function guardSummary(statuses: readonly GuardStatus[] | null): GuardSummary {
  if (statuses === null) return { headline: STATUS_UNKNOWN, attention: true, notes: [] };
  if (statuses.length === 0) return { headline: NO_GUARDS, attention: true, notes: [] };
  const fresh = statuses.filter((s) => !s.isStale);
  const blocking = fresh.filter((s) => s.blockingMechanism !== 'None' && s.blockedDomainCount > 0);
  const downgraded = fresh.filter((s) => s.enforcementDowngradeReason);
  const refused = statuses.filter((s) => s.guardLastPlatformResult === 'Unauthorized');
  const unguarded = statuses.filter((s) => s.guardServiceState === 'NotInstalled');
  const excluded = new Set([...refused, ...unguarded].map((s) => s.virtualMachineId));
  const silent = statuses.filter((s) => s.isStale && !excluded.has(s.virtualMachineId));
  const all = statuses.length;
  let headline =
    all === 1
      ? `${blocking.length} of ${all} machine is blocking websites right now`
      : `${blocking.length} of ${all} machines are blocking websites right now`;
  if (silent.length === 1) headline += ` — ${silent.length} has stopped reporting, so its state is unknown`;
  else if (silent.length > 1) headline += ` — ${silent.length} have stopped reporting, so their state is unknown`;
  headline += '.';
  const notes: string[] = [];
  if (downgraded.length > 0)
    notes.push(
      `${downgraded.length} ${downgraded.length === 1 ? 'machine is' : 'machines are'} not running the mode this page asks for: ${downgraded[0]?.enforcementDowngradeReason}`,
    );
  if (refused.length > 0)
    notes.push(
      (refused.length === 1
        ? `${refused.length} machine's guard is being refused by the platform and is enforcing nothing.`
        : `${refused.length} machines' guards are being refused by the platform and are enforcing nothing.`) +
        REFUSAL_CLEARS,
    );
  if (unguarded.length > 0)
    notes.push(
      unguarded.length === 1
        ? `${unguarded.length} machine has an agent but no guard installed, so nothing on it is enforcing this policy. Re-run the suite installer there.`
        : `${unguarded.length} machines have an agent but no guard installed, so nothing on them is enforcing this policy. Re-run the suite installer there.`,
    );
  const attention = silent.length > 0 || refused.length > 0 || unguarded.length > 0 || blocking.length < fresh.length;
  return { headline, attention, notes };
}
