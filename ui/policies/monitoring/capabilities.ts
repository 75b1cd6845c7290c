// The switches of a monitoring policy in display order, in their five groups.
// Every key but maintenanceMode counts as a capability.

export type PolicyKey =
  | 'screenStreaming'
  | 'screenRecording'
  | 'nightRecording'
  | 'activityLogging'
  | 'periodicScreenshots'
  | 'urlFiltering'
  | 'gitHubAccountRestriction'
  | 'deviceLockdown'
  | 'blockedApplicationReporting'
  | 'audio'
  | 'remoteControl'
  | 'twoWayChat'
  | 'microphone'
  | 'antiTamper'
  | 'violationLockout'
  | 'maintenanceMode'
  | 'aiDailyReport';

export type PolicyToggles = Readonly<Record<PolicyKey, boolean>>;

export interface Capability {
  key: PolicyKey;
  label: string;
  description: string;
  sensitive: boolean;
}

export interface CapabilityGroup {
  title: string;
  capabilities: readonly Capability[];
}

const ask = (key: PolicyKey, label: string, description: string, sensitive = false): Capability => ({
  key,
  label,
  description,
  sensitive,
});

const CONSENT = "Also needs the employee's consent — this toggle alone does nothing.";

export const CAPABILITY_GROUPS: readonly CapabilityGroup[] = [
  {
    title: 'Screen monitoring',
    capabilities: [
      ask('screenStreaming', 'Live screen streaming', 'Real-time view of the employee screen in the monitoring grid.'),
      ask(
        'screenRecording',
        'Screen recording',
        'Record 2-minute clips every 12 minutes to storage for later review. Stops nightly 9:00 PM – 2:00 AM Eastern unless Night recording is on.',
      ),
      ask(
        'nightRecording',
        'Night recording (9 PM – 2 AM Eastern)',
        'Keep recording through the nightly no-recording window. Off by default; only applies while Screen recording is on.',
      ),
      ask('activityLogging', 'Activity logging', 'Track the active application and website, with time spent.'),
      ask(
        'periodicScreenshots',
        'Periodic screenshots',
        'Capture labelled task screenshots that feed the daily report.',
      ),
    ],
  },
  {
    title: 'Access & device control',
    capabilities: [
      ask(
        'urlFiltering',
        'URL / website filtering',
        'Block the listed websites in every Chromium browser. Allowed entries are exceptions underneath a broader block, not a permit-list.',
      ),
      ask(
        'gitHubAccountRestriction',
        'GitHub account restriction',
        'Allow only approved VarnelTeam GitHub identities.',
      ),
      ask(
        'deviceLockdown',
        'Device lockdown',
        'Stop the listed applications from launching, and optionally close the in-Windows routes to firmware and recovery settings. Does not lock the BIOS itself.',
        true,
      ),
      ask(
        'blockedApplicationReporting',
        'Unauthorized app reporting',
        'Report personal apps seen running. Off pauses reporting without clearing the list.',
      ),
    ],
  },
  {
    title: 'Two-way interaction',
    capabilities: [
      ask('audio', 'Audio channel', `Owner can speak to, and listen to, the employee. ${CONSENT}`, true),
      ask(
        'remoteControl',
        'Remote screen control',
        `Take over the cursor and keyboard, AnyDesk-style. ${CONSENT}`,
        true,
      ),
      ask(
        'twoWayChat',
        'Two-way text chat',
        'Type messages to the employee, who sees a chat window on their machine and can type back. No microphone.',
      ),
      ask(
        'microphone',
        'Microphone voice call',
        "Opens the employee's microphone during a call they join. Also needs the employee's consent AND recorded legal sign-off — this toggle alone does nothing.",
        true,
      ),
    ],
  },
  {
    title: 'Protection',
    capabilities: [
      ask('antiTamper', 'Anti-tamper protection', 'Alert on, and resist, agent-removal attempts.'),
      ask('violationLockout', 'Violation lockout', 'Full-screen policy notice on personal-account access.'),
      ask(
        'maintenanceMode',
        'Maintenance mode (release lock)',
        'Turn ON to release a stuck tamper lock and let an admin work on this machine without being locked out; new locks are suppressed while on. Turn OFF to resume protection. The machine must still be online for this to reach it.',
        true,
      ),
    ],
  },
  {
    title: 'Intelligence',
    capabilities: [ask('aiDailyReport', 'AI end-of-day report', "Summarise each employee's tasks, sites and apps.")],
  },
];

export const POLICY_KEYS: readonly PolicyKey[] = CAPABILITY_GROUPS.flatMap((group) =>
  group.capabilities.map((capability) => capability.key),
);

/** The safeguard, not a capability: it does not count. */
export const CAPABILITY_KEYS: readonly PolicyKey[] = POLICY_KEYS.filter((key) => key !== 'maintenanceMode');
