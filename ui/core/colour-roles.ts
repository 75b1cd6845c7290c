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

/** The roles that have an ink: a deeper shade for coloured text. */
export type InkRole = Extract<ColourRole, 'green' | 'blue' | 'red' | 'amber'>;

/** Coloured text in a role: its ink, which keeps its contrast where the role itself would not. */
export function roleInkVar(role: InkRole): string {
  return `var(--ink-${role})`;
}
