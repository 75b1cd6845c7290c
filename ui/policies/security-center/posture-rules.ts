// How the posture reads: each control's state chip and the summary's sentence.
import type { SecurityPosture } from './api';
import type { Tone } from './violation-rules';

export function controlState(state: string): { label: string; tone: Tone } {
  if (state === 'Enforced') return { label: 'ENFORCED', tone: 'green' };
  if (state === 'Partial') return { label: 'PARTIAL', tone: 'amber' };
  if (state === 'NotImplemented') return { label: 'NOT IMPLEMENTED', tone: 'red' };
  return { label: 'UNVERIFIED', tone: 'grey' };
}

export function postureSentence(posture: SecurityPosture): string {
  const n = posture.controls.filter((c) => c.state !== 'Enforced').length;
  if (n === 0) return 'Every control below is implemented and verified.';
  return n === 1
    ? '1 control is partial, absent or unverified. Each one is named below.'
    : `${n} controls are partial, absent or unverified. Each one is named below.`;
}
