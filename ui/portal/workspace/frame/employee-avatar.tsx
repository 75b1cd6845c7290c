// The employee's picture, or their initials on a colour that stays theirs.
import { avatarPair } from '../../../core/format/avatar-colours';
import { roleColourVar } from '../../../core/colour-roles';
import { employeeInitials } from '../display-formats';

export function EmployeeAvatar({ name, pictureUrl, size }: { name: string; pictureUrl: string | null; size: number }) {
  const style = { width: size, height: size, fontSize: Math.round(size * 0.38) };
  if (pictureUrl) return <img className="ws-avatar" src={pictureUrl} alt={name} style={style} />;
  const initials = employeeInitials(name);
  const [from, to] = avatarPair(initials);
  return (
    <span
      className="ws-avatar ws-avatar--initials"
      role="img"
      aria-label={name.trim() !== '' ? name : initials}
      style={{ ...style, backgroundImage: `linear-gradient(135deg, ${roleColourVar(from)}, ${roleColourVar(to)})` }}
    >
      <span aria-hidden="true">{initials}</span>
    </span>
  );
}
