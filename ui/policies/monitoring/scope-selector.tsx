// "Applies to": a searchable choice among the global default and every machine
// of the fleet. The list draws only the rows in view, so a fleet of thousands
// opens and narrows at once; the keyboard moves through it as through a select.
import { useEffect, useId, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import { ChevronIcon } from '../../core/views/icons';
import {
  GLOBAL_ENTRY_LABEL,
  indexScopes,
  nextChoosable,
  scopeEntries,
  type ScopeEntry,
  type ScopeMachine,
} from './scope-entries';

export const SCOPE_LABEL = 'Applies to';
export const NO_MATCH = 'No machine matches.';
const ROW_HEIGHT = 34;
const ROWS_IN_VIEW = 9;
const OVERSCAN = 4;

interface Props {
  machines: readonly ScopeMachine[];
  /** The chosen machine's id, or null for the global default. */
  value: string | null;
  disabled?: boolean;
  onChange(value: string | null): void;
}

const choosable = (entry: ScopeEntry | undefined) => entry !== undefined && entry.kind !== 'separator';

export function ScopeSelector({ machines, value, disabled = false, onChange }: Props) {
  const id = useId();
  const index = useMemo(() => indexScopes(machines), [machines]);
  const labels = useMemo(() => new Map(index.machines.map((m) => [m.id, m.label])), [index]);
  const [open, setOpen] = useState(false);
  const [query, setQuery] = useState('');
  const [active, setActive] = useState(0);
  const [scrollTop, setScrollTop] = useState(0);
  const list = useRef<HTMLDivElement>(null);
  const entries = useMemo(() => (open ? scopeEntries(index, query) : []), [open, index, query]);

  const chosenLabel = value === null ? GLOBAL_ENTRY_LABEL : (labels.get(value) ?? '');

  // Keeps the active row in view as the keyboard moves it.
  useEffect(() => {
    const box = list.current;
    if (!open || box === null) return;
    const top = active * ROW_HEIGHT;
    if (top < box.scrollTop) box.scrollTop = top;
    else if (top + ROW_HEIGHT > box.scrollTop + box.clientHeight) box.scrollTop = top + ROW_HEIGHT - box.clientHeight;
  }, [active, open]);

  const show = () => {
    if (disabled) return;
    const all = scopeEntries(index, '');
    const at = value === null ? 0 : all.findIndex((entry) => entry.kind === 'machine' && entry.id === value);
    setQuery('');
    setActive(Math.max(0, at));
    setScrollTop(Math.max(0, at - Math.floor(ROWS_IN_VIEW / 2)) * ROW_HEIGHT);
    setOpen(true);
    // The list is drawn this turn; its scroll position follows.
    requestAnimationFrame(() => {
      if (list.current) list.current.scrollTop = Math.max(0, at - Math.floor(ROWS_IN_VIEW / 2)) * ROW_HEIGHT;
    });
  };
  const hide = () => setOpen(false);
  const choose = (entry: ScopeEntry | undefined) => {
    if (!choosable(entry) || entry === undefined) return;
    setOpen(false);
    const next = entry.kind === 'machine' ? entry.id : null;
    if (next !== value) onChange(next);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    const step = { ArrowDown: 1, ArrowUp: -1, PageDown: ROWS_IN_VIEW, PageUp: -ROWS_IN_VIEW }[event.key];
    if (step !== undefined) {
      event.preventDefault();
      if (!open) return show();
      if (Math.abs(step) === 1) return setActive(nextChoosable(entries, active, step));
      const target = Math.min(entries.length - 1, Math.max(0, active + step));
      const landed = choosable(entries[target]) ? target : nextChoosable(entries, target, Math.sign(step));
      return setActive(choosable(entries[landed]) ? landed : active);
    }
    if (!open) return;
    if (event.key === 'Enter') {
      event.preventDefault();
      choose(entries[active]);
    } else if (event.key === 'Escape') {
      event.preventDefault();
      event.stopPropagation();
      hide();
    } else if (event.key === 'Home' && event.ctrlKey) {
      event.preventDefault();
      setActive(choosable(entries[0]) ? 0 : nextChoosable(entries, 0, 1));
    } else if (event.key === 'End' && event.ctrlKey) {
      event.preventDefault();
      setActive(Math.max(0, entries.length - 1));
    }
  };

  const first = Math.max(0, Math.floor(scrollTop / ROW_HEIGHT) - OVERSCAN);
  const last = Math.min(entries.length, first + ROWS_IN_VIEW + 2 * OVERSCAN);
  const optionId = (i: number) => `${id}-option-${i}`;

  return (
    <div className="vt-mon-scope">
      <label className="vt-mon-scope__label" htmlFor={`${id}-input`}>
        {SCOPE_LABEL}
      </label>
      <div className="vt-mon-scope__field">
        <input
          id={`${id}-input`}
          className="vt-input vt-mon-scope__input"
          role="combobox"
          aria-expanded={open}
          aria-controls={`${id}-list`}
          aria-autocomplete="list"
          aria-activedescendant={open && choosable(entries[active]) ? optionId(active) : undefined}
          autoComplete="off"
          spellCheck={false}
          disabled={disabled}
          placeholder={open ? chosenLabel || 'Search machines' : undefined}
          value={open ? query : chosenLabel}
          onChange={(event) => {
            setQuery(event.target.value);
            setActive(0);
            setScrollTop(0);
            if (list.current) list.current.scrollTop = 0;
            setOpen(true);
          }}
          onFocus={(event) => event.target.select()}
          onClick={() => (open ? undefined : show())}
          onBlur={hide}
          onKeyDown={onKeyDown}
        />
        <button
          type="button"
          className="vt-mon-scope__toggle"
          tabIndex={-1}
          aria-label={open ? 'Close the list' : 'Open the list'}
          aria-expanded={open}
          disabled={disabled}
          onMouseDown={(event) => event.preventDefault()}
          onClick={() => (open ? hide() : show())}
        >
          <ChevronIcon />
        </button>
      </div>
      {open && (
        <div
          ref={list}
          id={`${id}-list`}
          className="vt-mon-scope__list"
          role="listbox"
          aria-label={SCOPE_LABEL}
          style={{ height: Math.max(1, Math.min(entries.length, ROWS_IN_VIEW)) * ROW_HEIGHT }}
          onScroll={(event) => setScrollTop(event.currentTarget.scrollTop)}
          onMouseDown={(event) => event.preventDefault()}
        >
          {entries.length === 0 ? (
            <p className="vt-mon-scope__empty" role="option" aria-selected={false} aria-disabled="true">
              {NO_MATCH}
            </p>
          ) : (
            <div className="vt-mon-scope__rows" style={{ height: entries.length * ROW_HEIGHT }}>
              {entries.slice(first, last).map((entry, offset) => {
                const i = first + offset;
                const separator = entry.kind === 'separator';
                const chosen =
                  entry.kind === 'global' ? value === null : entry.kind === 'machine' && entry.id === value;
                return (
                  <div
                    key={entry.kind === 'machine' ? entry.id : entry.kind}
                    id={optionId(i)}
                    role="option"
                    aria-selected={i === active && !separator}
                    aria-disabled={separator || undefined}
                    aria-setsize={entries.length}
                    aria-posinset={i + 1}
                    className={`vt-mon-scope__option${separator ? ' vt-mon-scope__option--separator' : ''}${
                      i === active && !separator ? ' vt-mon-scope__option--active' : ''
                    }${chosen ? ' vt-mon-scope__option--chosen' : ''}`}
                    style={{ top: i * ROW_HEIGHT, height: ROW_HEIGHT }}
                    onMouseMove={() => (separator || i === active ? undefined : setActive(i))}
                    onClick={() => choose(entry)}
                  >
                    {entry.label}
                  </div>
                );
              })}
            </div>
          )}
        </div>
      )}
    </div>
  );
}
