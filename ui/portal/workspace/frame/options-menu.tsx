// A panel's "…" menu: a button named "{what} options" and its list of actions.
import { useCallback, useId, useRef, useState } from 'react';
import { useOutsidePress } from './use-outside-press';

export interface MenuAction {
  label: string;
  run(): void;
}

export function OptionsMenu({ name, actions }: { name: string; actions: readonly MenuAction[] }) {
  const [open, setOpen] = useState(false);
  const root = useRef<HTMLDivElement>(null);
  const menuId = useId();

  useOutsidePress(
    root,
    open,
    useCallback(() => setOpen(false), []),
  );

  return (
    <div
      className="ws-menu"
      ref={root}
      onKeyDown={(event) => {
        if (event.key === 'Escape' && open) {
          event.stopPropagation();
          setOpen(false);
        }
      }}
    >
      <button
        type="button"
        className="ws-menu__button"
        aria-label={name}
        aria-haspopup="menu"
        aria-expanded={open}
        aria-controls={open ? menuId : undefined}
        onClick={() => setOpen((was) => !was)}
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
                  setOpen(false);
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
