// The bell in the top bar and the panel it opens.
import { useId } from 'react';
import { RunningText } from '../../core/views/name';
import { BellIcon } from '../../core/views/icons';
import {
  bellCount,
  bellTooltip,
  clearLine,
  PANEL_FOOTER,
  type NotificationItem,
  type PanelBody,
} from './notifications';
import { usePopover } from './use-popover';
import { FLEET_CHECKING } from '../workstations/fleet-state';

interface Props {
  items: readonly NotificationItem[];
  body: PanelBody;
}

export function PanelContent({ body }: { body: PanelBody }) {
  switch (body.kind) {
    case 'failed':
      return (
        <div className="vt-notes__state vt-notes__state--failed">
          <strong>Could not check for problems</strong>
          <span>{body.message}</span>
          <span>This is not the same as there being none.</span>
        </div>
      );
    case 'checking':
      return (
        <div className="vt-notes__state" aria-busy="true">
          <span>{FLEET_CHECKING}</span>
        </div>
      );
    case 'clear':
      return (
        <div className="vt-notes__state">
          <strong>Nothing to report</strong>
          <span>{clearLine(body.machineCount)}</span>
        </div>
      );
    case 'items':
      return (
        <ul className="vt-notes__list">
          {body.items.map((item) => (
            <li key={item.kind} className={`vt-note vt-note--${item.severity}`} data-kind={item.kind}>
              <span className="vt-note__mark" aria-hidden="true" />
              <div className="vt-note__words">
                <strong className="vt-note__title">{item.title}</strong>
                <span className="vt-note__body">
                  <RunningText text={item.body} />
                </span>
              </div>
            </li>
          ))}
        </ul>
      );
  }
}

export function NotificationsBell({ items, body }: Props) {
  const { open, setOpen, trigger: bell, panel } = usePopover();
  const headingId = useId();
  const count = bellCount(body, items);
  const tooltip = bellTooltip(count);

  return (
    <div className="vt-bell">
      <button
        ref={bell}
        type="button"
        className="vt-top-button"
        aria-label={tooltip}
        title={tooltip}
        aria-expanded={open}
        aria-haspopup="dialog"
        onClick={() => setOpen((was) => !was)}
      >
        <BellIcon />
        {count !== 0 && (
          <span className="vt-bell__badge" aria-hidden="true">
            {count ?? '?'}
          </span>
        )}
      </button>
      {open && (
        <div ref={panel} className="vt-notes vt-glass" role="dialog" aria-labelledby={headingId}>
          <header className="vt-notes__head">
            <h2 id={headingId} className="vt-notes__heading">
              Notifications
            </h2>
            <span className="vt-notes__count">{count ?? '?'}</span>
          </header>
          {/* Focusable so that a long list can be scrolled from the keyboard. */}
          <div className="vt-notes__body" tabIndex={0} aria-labelledby={headingId}>
            <PanelContent body={body} />
          </div>
          <footer className="vt-notes__foot">{PANEL_FOOTER}</footer>
        </div>
      )}
    </div>
  );
}
