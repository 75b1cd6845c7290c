// A person's picture, or their initials on a gradient that stays theirs.
import { avatarPair } from '../format/avatar-colours';
import { initialsOf } from '../format/initials';
import { roleColourVar } from '../colour-roles';
import './views.css';

interface Props {
  name: string | null | undefined;
  pictureUrl?: string | null;
  /** Width and height in layout units. */
  size?: number;
  /** How the name becomes letters; the console's rule unless a face has its own. */
  initials?: (name: string | null | undefined) => string;
}

export function Avatar({ name, pictureUrl, size = 32, initials: lettersOf = initialsOf }: Props) {
  const style = { width: size, height: size, fontSize: Math.round(size * 0.4) };
  if (pictureUrl) {
    return <img className="vt-avatar" src={pictureUrl} alt={name ?? ''} style={style} />;
  }
  const initials = lettersOf(name);
  const [from, to] = avatarPair(initials);
  return (
    <span
      className="vt-avatar vt-avatar--initials"
      role="img"
      aria-label={name && name.trim() !== '' ? name : initials}
      style={{ ...style, backgroundImage: `linear-gradient(135deg, ${roleColourVar(from)}, ${roleColourVar(to)})` }}
    >
      <span aria-hidden="true">{initials}</span>
    </span>
  );
}
