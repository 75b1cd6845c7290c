// The bell in the top bar: how many items need attention, and their list.
import { BellIcon } from '../../../core/views/icons';
import { usePopup } from '../frame/use-popup';
import type { TabTarget } from '../frame/workspace-tabs';
import { bellFace, type WorkspaceNotification } from './notification-rules';
import './bell.css';

interface Props {
  items: readonly WorkspaceNotification[];
  onOpen(tab: TabTarget): void;
}

export function StatusBell({ items, onOpen }: Props) {
  const { open, close, toggle, root, popupId, onKeyDown } = usePopup<HTMLDivElement>();
  const face = bellFace(items);

  return (
    <div className="ws-bell" ref={root} onKeyDown={onKeyDown}>
      <button
        type="button"
        className="ws-icon-button"
        aria-label={face.name}
        aria-expanded={open}
        aria-controls={open ? popupId : undefined}
        onClick={toggle}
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
                      close();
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
