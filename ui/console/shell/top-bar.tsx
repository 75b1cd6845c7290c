// The bar above the page: title, search, fleet health, posture, theme, bell,
// the insights button, avatar.
import { useMemo, useRef, useState, type CSSProperties, type Ref } from 'react';
import { roleColourVar, roleSoftVar, type ColourRole } from '../../core/colour-roles';
import type { LiveStatus } from '../live-status/live-status-link';
import { Avatar } from '../../core/views/avatar';
import type { OwnAccount } from '../../core/own-account';
import { InsightsButton } from '../insights/insights-button';
import { knownHealth, type FleetKnowledge } from '../workstations/fleet-state';
import { toneColour } from '../workstations/health';
import type { ConsoleStatus } from '../workstations/workstation';
import type { SecurityPosture } from './api';
import { CloseIcon, MenuIcon, SearchIcon } from '../../core/views/icons';
import { NotificationsBell } from './notifications-panel';
import type { NotificationItem, PanelBody } from './notifications';
import type { PageId } from '../pages/page-id';
import { pageRow } from '../pages/page-manifest';
import { ThemeSwitch } from './theme-switch';
import { TopStatus } from './top-status';

export const SEARCH_PLACEHOLDER = 'Search VMs or employees…';
export const NOT_UPDATING = 'Status not updating';
export const OPEN_SEARCH = 'Open search';

export function healthPill(
  statuses: readonly ConsoleStatus[],
  live: LiveStatus,
  fleet: FleetKnowledge,
): { label: string; colour: ColourRole } {
  if (live === 'down' && fleet !== 'unknown') return { label: NOT_UPDATING, colour: 'gray3' };
  const summary = knownHealth(statuses, fleet);
  return { label: summary.label, colour: toneColour(summary.tone) };
}

export function posturePill(posture: SecurityPosture): { label: string; colour: ColourRole } {
  return {
    label: `${posture.enforcedCount}/${posture.totalCount} controls enforced`,
    colour: posture.enforcedCount === posture.totalCount ? 'blue' : 'amber',
  };
}

function Pill({ label, colour, kind }: { label: string; colour: ColourRole; kind: string }) {
  const style = { '--pill-colour': roleColourVar(colour), '--pill-soft': roleSoftVar(colour) } as CSSProperties;
  return (
    <span className="status-pill vt-top-pill" style={style} data-pill={kind} data-colour={colour}>
      <span className="status-pill__dot" aria-hidden="true" />
      {label}
    </span>
  );
}

interface Props {
  page: PageId;
  narrow: boolean;
  navigationOpen: boolean;
  onOpenNavigation(): void;
  search: string;
  onSearch(text: string): void;
  statuses: readonly ConsoleStatus[];
  fleet: FleetKnowledge;
  liveStatus: LiveStatus;
  posture: SecurityPosture | null;
  notifications: readonly NotificationItem[];
  panelBody: PanelBody;
  account: OwnAccount | null;
  insightsOpen: boolean;
  onToggleInsights(): void;
  insightsButton?: Ref<HTMLButtonElement>;
}

export function TopBar(props: Props) {
  const { title, searchable: enabled } = pageRow(props.page);
  // Counted over the whole fleet: only when the statuses change, not on every keystroke in the search.
  const { statuses, liveStatus, fleet } = props;
  const health = useMemo(() => healthPill(statuses, liveStatus, fleet), [statuses, liveStatus, fleet]);
  // On a narrow bar the search is a button that opens the field over the bar.
  const [searchOpen, setSearchOpen] = useState(false);
  const searchField = useRef<HTMLInputElement>(null);
  const searchToggle = useRef<HTMLButtonElement>(null);
  return (
    <header className="vt-topbar vt-glass">
      {props.narrow && (
        <button
          type="button"
          className="vt-top-button"
          aria-label="Open navigation menu"
          aria-controls="vt-sidebar"
          aria-expanded={props.navigationOpen}
          onClick={props.onOpenNavigation}
        >
          <MenuIcon />
        </button>
      )}
      <h1 className="vt-topbar__title">{title}</h1>
      <div
        className={`vt-search-slot${searchOpen ? ' vt-search-slot--open' : ''}${props.search !== '' ? ' vt-search-slot--active' : ''}`}
        onBlur={(event) => {
          if (!event.currentTarget.contains(event.relatedTarget as Node | null)) setSearchOpen(false);
        }}
      >
        <button
          ref={searchToggle}
          type="button"
          className="vt-top-button vt-search-slot__toggle"
          aria-label={OPEN_SEARCH}
          title={props.search !== '' ? props.search : SEARCH_PLACEHOLDER}
          aria-expanded={searchOpen}
          disabled={!enabled}
          onClick={() => {
            setSearchOpen(true);
            // The field is drawn once the bar knows it is open.
            requestAnimationFrame(() => searchField.current?.focus());
          }}
        >
          <SearchIcon />
        </button>
        <div className={`vt-search${enabled ? '' : ' vt-search--dimmed'}`}>
          <SearchIcon />
          <input
            ref={searchField}
            type="search"
            className="vt-search__input"
            placeholder={SEARCH_PLACEHOLDER}
            aria-label={SEARCH_PLACEHOLDER}
            value={props.search}
            disabled={!enabled}
            onChange={(event) => props.onSearch(event.target.value)}
            onKeyDown={(event) => {
              if (event.key !== 'Escape' || !searchOpen) return;
              setSearchOpen(false);
              searchToggle.current?.focus();
            }}
          />
          {props.search !== '' && enabled && (
            <button
              type="button"
              className="vt-search__clear"
              aria-label="Clear search"
              onClick={() => props.onSearch('')}
            >
              <CloseIcon size={12} />
            </button>
          )}
        </div>
      </div>
      <div className="vt-topbar__end">
        <TopStatus>
          <Pill kind="health" label={health.label} colour={health.colour} />
          {props.posture && <Pill kind="posture" {...posturePill(props.posture)} />}
        </TopStatus>
        <ThemeSwitch />
        <NotificationsBell items={props.notifications} body={props.panelBody} />
        <InsightsButton open={props.insightsOpen} onToggle={props.onToggleInsights} ref={props.insightsButton} />
        <Avatar name={props.account?.displayName ?? null} pictureUrl={props.account?.avatarUrl ?? null} size={34} />
      </div>
    </header>
  );
}
