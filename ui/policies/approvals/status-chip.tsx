// A small coloured word: a request's status, or what happened to an app.
import { roleInkVar, roleSoftVar, type ColourRole, type InkRole } from '../../core/colour-roles';

const INKS: readonly ColourRole[] = ['green', 'blue', 'red', 'amber'];

export function StatusChip({ label, colour }: { label: string; colour: ColourRole }) {
  // Roles without an ink (grey) write in the text colour: their own shade is too light on its tint.
  const ink = INKS.includes(colour) ? roleInkVar(colour as InkRole) : 'var(--text)';
  return (
    <span className="vt-held__chip" style={{ background: roleSoftVar(colour), color: ink }}>
      {label}
    </span>
  );
}
