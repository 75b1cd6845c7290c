// The three consents an employee grants or withdraws, and how each row reads.
import type { EmployeeProfile } from '../../employee-session/employee-profile';
import type { ConsentKind } from '../api';

export interface ConsentRow {
  kind: ConsentKind;
  label: string;
  field: 'audioConsentGrantedUtc' | 'remoteControlConsentGrantedUtc' | 'microphoneConsentGrantedUtc';
  description: string;
}

export const CONSENT_ROWS: readonly ConsentRow[] = [
  {
    kind: 'audio',
    label: 'Audio (two-way)',
    field: 'audioConsentGrantedUtc',
    description:
      "Lets an authorized administrator listen to this machine's audio during a live monitoring session, and speak to it through its speakers. Both directions are covered by this one consent.",
  },
  {
    kind: 'remote-control',
    label: 'Remote control',
    field: 'remoteControlConsentGrantedUtc',
    description:
      "Lets an authorized administrator move this machine's mouse and use its keyboard during a live monitoring session.",
  },
  {
    kind: 'microphone',
    label: 'Microphone (voice call)',
    field: 'microphoneConsentGrantedUtc',
    description:
      "Lets an authorized administrator start a two-way voice call that opens this machine's microphone. Even with this granted, the microphone stays off until you actively accept a call — you are shown a prompt each time and can hang up or mute at any point.",
  },
];

export function grantedAt(profile: EmployeeProfile, row: ConsentRow): string | null {
  return profile[row.field];
}

export function consentButtonText(row: ConsentRow, consented: boolean): string {
  return `${consented ? 'Withdraw' : 'Grant'} ${row.label.toLowerCase()} consent`;
}
