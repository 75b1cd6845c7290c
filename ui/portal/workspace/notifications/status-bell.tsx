// The bell in the top bar: how many items need attention, and their list.
import { useCallback, useId, useRef, useState } from 'react';
import { useOutsidePress } from '../frame/use-outside-press';
import { BellIcon } from '../../../core/views/icons';
import type { TabTarget } from '../frame/workspace-tabs';
import { bellFace, type WorkspaceNotification } from './notification-rules';

interface Props {
  items: readonly WorkspaceNotification[];
  onOpen(tab: TabTarget): void;
}

export function StatusBell({ items, onOpen }: Props) {
  const [open, setOpen] = useState(false);
  const root = useRef<HTMLDivElement>(null);
  const popupId = useId();
  const face = bellFace(items);

  useOutsidePress(
    root,
    open,
    useCallback(() => setOpen(false), []),
  );

  return (
    <div
      className="ws-bell"
      ref={root}
      onKeyDown={(event) => {
        if (event.key === 'Escape') setOpen(false);
      }}
    >
      <button
        type="button"
        className="ws-icon-button"
        aria-label={face.name}
        aria-expanded={open}
        aria-controls={open ? popupId : undefined}
        onClick={() => setOpen((was) => !was)}
      >
        <BellIcon />
        {face.count !== null && (
          <span className="ws-bell__count" aria-hidden="true">
            {face.count}
          </span>
        )}
        {face.dot && <span className="ws-bell__dot" aria-hidden="true" />}
      </button>
      {open && (
        <div className="ws-bell__popup" id={popupId} role="dialog" aria-label="Status">
          {items.length === 0 ? (
            <p className="ws-muted">You're all set. Nothing needs your attention.</p>
          ) : (
            <ul className="ws-bell__items">
              {items.map((item) => (
                <li key={item.id}>
                  <button
                    type="button"
                    className="ws-bell__item"
                    onClick={() => {
                      setOpen(false);
                      onOpen(item.tab);
                    }}
                  >
                    <span className={`ws-bell__title${item.urgent ? ' ws-bell__title--urgent' : ''}`}>
                      {item.title}
                    </span>
                    <span className="ws-muted">{item.detail}</span>
                  </button>
                </li>
              ))}
            </ul>
          )}
        </div>
      )}
    </div>
  );
}
