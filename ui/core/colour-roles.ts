// The palette's colour roles (defined in styles.css). Views name a role and use
// its custom property; they never use a raw colour.
export type ColourRole = 'navy' | 'purple' | 'blue' | 'green' | 'red' | 'amber' | 'gray3';

export function roleColourVar(role: ColourRole): string {
  return `var(--${role})`;
}

/** The tinted background that goes with a role (pills, badges). */
export function roleSoftVar(role: ColourRole): string {
  return role === 'navy' ? 'var(--surface-sunken)' : `var(--${role}-soft)`;
}
