// A button that opens a list of choices, operable with the keyboard: arrows
// move, Enter or Space chooses, Escape closes and returns to the button.
import { useEffect, useId, useRef, type KeyboardEvent, type ReactNode } from 'react';

export interface Choice {
  key: string;
  label: string;
  current: boolean;
}

interface Props {
  buttonText: ReactNode;
  hint: string;
  choices: readonly Choice[];
  open: boolean;
  onOpenChange(open: boolean): void;
  onChoose(key: string): void;
  kind: string;
}

export function ChoiceMenu({ buttonText, hint, choices, open, onOpenChange, onChoose, kind }: Props) {
  const menuId = useId();
  const button = useRef<HTMLButtonElement>(null);
  const menu = useRef<HTMLUListElement>(null);

  useEffect(() => {
    if (!open) return;
    const items = menu.current?.querySelectorAll<HTMLButtonElement>('[role="menuitemradio"]');
    const current = [...(items ?? [])].find((item) => item.getAttribute('aria-checked') === 'true');
    (current ?? items?.[0])?.focus();
  }, [open]);

  const onMenuKey = (event: KeyboardEvent<HTMLUListElement>) => {
    const items = [...(menu.current?.querySelectorAll<HTMLButtonElement>('[role="menuitemradio"]') ?? [])];
    const at = items.indexOf(document.activeElement as HTMLButtonElement);
    const step = (by: number) => items[(at + by + items.length) % items.length]?.focus();
    switch (event.key) {
      case 'ArrowDown':
        event.preventDefault();
        step(1);
        break;
      case 'ArrowUp':
        event.preventDefault();
        step(-1);
        break;
      case 'Home':
        event.preventDefault();
        items[0]?.focus();
        break;
      case 'End':
        event.preventDefault();
        items[items.length - 1]?.focus();
        break;
      case 'Escape':
      case 'Tab':
        onOpenChange(false);
        button.current?.focus();
        break;
    }
  };

  return (
    <div className="vt-stream-menu" data-menu={kind}>
      <button
        ref={button}
        type="button"
        className="vt-stream-button"
        title={hint}
        aria-haspopup="menu"
        aria-expanded={open}
        aria-controls={open ? menuId : undefined}
        onClick={() => onOpenChange(!open)}
      >
        {buttonText}
      </button>
      {open && (
        <ul ref={menu} id={menuId} role="menu" aria-label={hint} className="vt-stream-menu__list" onKeyDown={onMenuKey}>
          {choices.map((choice) => (
            <li key={choice.key} role="none">
              <button
                type="button"
                role="menuitemradio"
                aria-checked={choice.current}
                className={`vt-stream-menu__item${choice.current ? ' vt-stream-menu__item--current' : ''}`}
                onClick={() => {
                  onChoose(choice.key);
                  button.current?.focus();
                }}
              >
                {choice.label}
              </button>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
