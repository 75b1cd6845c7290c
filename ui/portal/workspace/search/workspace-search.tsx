// The top bar's search: pages and actions of the workspace, opened with Ctrl/⌘+K
// and driven by the keyboard.
import { useEffect, useId, useRef, useState } from 'react';
import { SearchIcon } from '../../../core/views/icons';
import { usePopup } from '../frame/use-popup';
import type { FocusTarget, TabId } from '../frame/workspace-tabs';
import { movedHighlight, nothingMatchesText, searchMatches, shortcutHint, type SearchEntry } from './search-entries';
import './search.css';

interface Props {
  onChoose(tab: TabId, focus?: FocusTarget): void;
  platform?: string;
}

export function WorkspaceSearch({ onChoose, platform = globalThis.navigator?.platform ?? '' }: Props) {
  const [query, setQuery] = useState('');
  const { open, setOpen, root } = usePopup<HTMLDivElement>();
  const [highlight, setHighlight] = useState(-1);
  const box = useRef<HTMLInputElement>(null);
  const listId = useId();
  const matches = searchMatches(query);

  useEffect(() => {
    const shortcut = (event: KeyboardEvent) => {
      if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === 'k') {
        event.preventDefault();
        box.current?.focus();
        setOpen(true);
      }
    };
    document.addEventListener('keydown', shortcut);
    return () => document.removeEventListener('keydown', shortcut);
  }, [setOpen]);

  const choose = (entry: SearchEntry | undefined) => {
    if (!entry) return;
    setQuery('');
    setOpen(false);
    setHighlight(-1);
    onChoose(entry.tab, entry.focus);
  };

  const optionId = (i: number) => `${listId}-${i}`;

  return (
    <div className="ws-search" ref={root}>
      <SearchIcon />
      <input
        ref={box}
        className="ws-search__box"
        type="text"
        role="combobox"
        placeholder="Search anything..."
        aria-label="Search pages and actions"
        aria-expanded={open}
        aria-controls={listId}
        aria-autocomplete="list"
        aria-activedescendant={open && highlight >= 0 && highlight < matches.length ? optionId(highlight) : undefined}
        value={query}
        onChange={(event) => {
          setQuery(event.target.value);
          setOpen(true);
          setHighlight(0);
        }}
        onKeyDown={(event) => {
          if (event.key === 'ArrowDown') {
            event.preventDefault();
            setOpen(true);
            setHighlight((h) => movedHighlight(h, 1, matches.length));
          } else if (event.key === 'ArrowUp') {
            event.preventDefault();
            setHighlight((h) => movedHighlight(h, -1, matches.length));
          } else if (event.key === 'Enter') {
            if (open) {
              event.preventDefault();
              choose(matches[highlight]);
            }
          } else if (event.key === 'Escape') {
            setOpen(false);
          }
        }}
      />
      <kbd className="ws-search__hint" aria-hidden="true">
        {shortcutHint(platform)}
      </kbd>
      <div className="ws-search__popup" hidden={!open}>
        <ul className="ws-search__list" id={listId} role="listbox" aria-label="Pages and actions">
          {matches.map((entry, i) => (
            <li
              key={entry.label}
              id={optionId(i)}
              role="option"
              aria-selected={i === highlight}
              className={`ws-search__option${i === highlight ? ' ws-search__option--highlight' : ''}`}
              onPointerEnter={() => setHighlight(i)}
              onPointerDown={(event) => event.preventDefault()}
              onClick={() => choose(entry)}
            >
              <span className="ws-search__label">{entry.label}</span>
              <span className="ws-search__entry-hint">{entry.hint}</span>
            </li>
          ))}
        </ul>
        {matches.length === 0 && <p className="ws-search__none">{nothingMatchesText(query)}</p>}
      </div>
    </div>
  );
}
