import type { CSSProperties } from 'react';
import { roleColourVar, roleSoftVar } from '../../core/colour-roles';
import { isPulsing, statusColour, statusLabel, type ConsoleStatus } from './workstation';

export interface StatusPillProps {
  status: ConsoleStatus;
  className?: string;
}

/** A rounded pill with a coloured dot and the status label; the dot pulses while connecting. */
export function StatusPill({ status, className }: StatusPillProps) {
  const colour = statusColour(status);
  const style = {
    '--pill-colour': roleColourVar(colour),
    '--pill-soft': roleSoftVar(colour),
  } as CSSProperties;
  const classes = ['status-pill', `status-pill--${status}`];
  if (isPulsing(status)) classes.push('status-pill--pulse');
  if (className) classes.push(className);
  return (
    <span className={classes.join(' ')} style={style} data-status={status}>
      <span className="status-pill__dot" aria-hidden="true" />
      {statusLabel(status)}
    </span>
  );
}
