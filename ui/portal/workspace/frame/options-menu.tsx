// A panel's "…" menu: a button named "{what} options" and its list of actions.
import { usePopup } from './use-popup';

export interface MenuAction {
  label: string;
  run(): void;
}

export function OptionsMenu({ name, actions }: { name: string; actions: readonly MenuAction[] }) {
  const { open, close, toggle, root, popupId: menuId, onKeyDown } = usePopup<HTMLDivElement>();

  return (
    <div className="ws-menu" ref={root} onKeyDown={onKeyDown}>
      <button
        type="button"
        className="ws-menu__button"
        aria-label={name}
        aria-haspopup="menu"
        aria-expanded={open}
        aria-controls={open ? menuId : undefined}
        onClick={toggle}
      >
        <span aria-hidden="true">⋯</span>
      </button>
      {open && (
        <ul className="ws-menu__list" role="menu" id={menuId} aria-label={name}>
          {actions.map((action) => (
            <li key={action.label} role="none">
              <button
                type="button"
                role="menuitem"
                className="ws-menu__item"
                onClick={() => {
                  close();
                  action.run();
                }}
              >
                {action.label}
              </button>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
