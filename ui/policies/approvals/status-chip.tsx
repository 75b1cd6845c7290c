// A small coloured word: a request's status, or what happened to an app.
import { roleSoftVar, type ColourRole } from '../../core/colour-roles';

export function StatusChip({ label, colour }: { label: string; colour: ColourRole }) {
  const ink =
    colour === 'gray3' || colour === 'navy' || colour === 'purple' ? 'var(--text-muted)' : `var(--ink-${colour})`;
  return (
    <span className="vt-held__chip" style={{ background: roleSoftVar(colour), color: ink }}>
      {label}
    </span>
  );
}
