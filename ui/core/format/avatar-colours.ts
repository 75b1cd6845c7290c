// The two-colour gradient behind an avatar's initials, chosen by a hash of the
// initials so that one person keeps one colour everywhere.
import type { ColourRole } from '../colour-roles';

export type AvatarPair = readonly [ColourRole, ColourRole];

export const AVATAR_PAIRS: readonly AvatarPair[] = [
  ['purple', 'blue'],
  ['blue', 'green'],
  ['green', 'amber'],
  ['amber', 'red'],
  ['red', 'purple'],
  ['purple', 'green'],
  ['blue', 'amber'],
  ['green', 'red'],
];

/** hash × 31 + code for each UTF-16 unit, as an unsigned 32-bit value. */
export function initialsHash(initials: string): number {
  let hash = 0;
  for (let i = 0; i < initials.length; i++) {
    hash = (Math.imul(hash, 31) + initials.charCodeAt(i)) >>> 0;
  }
  return hash;
}

export function avatarPairIndex(initials: string): number {
  return initialsHash(initials) % AVATAR_PAIRS.length;
}

export function avatarPair(initials: string): AvatarPair {
  return AVATAR_PAIRS[avatarPairIndex(initials)] as AvatarPair;
}
