// The bar above the page: title, search, fleet health, posture, theme, bell,
// the insights button, avatar.
import type { CSSProperties, Ref } from 'react';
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

export const SEARCH_PLACEHOLDER = 'Search VMs or employees…';
export const NOT_UPDATING = 'Status not updating';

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
  const health = healthPill(props.statuses, props.liveStatus, props.fleet);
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
      <div className={`vt-search${enabled ? '' : ' vt-search--dimmed'}`}>
        <SearchIcon />
        <input
          type="search"
          className="vt-search__input"
          placeholder={SEARCH_PLACEHOLDER}
          aria-label={SEARCH_PLACEHOLDER}
          value={props.search}
          disabled={!enabled}
          onChange={(event) => props.onSearch(event.target.value)}
        />
        {props.search !== '' && enabled && (
          <button type="button" className="vt-search__clear" aria-label="Clear search" onClick={() => props.onSearch('')}>
            <CloseIcon size={12} />
          </button>
        )}
      </div>
      <div className="vt-topbar__end">
        <Pill kind="health" label={health.label} colour={health.colour} />
        {props.posture && <Pill kind="posture" {...posturePill(props.posture)} />}
        <ThemeSwitch />
        <NotificationsBell items={props.notifications} body={props.panelBody} />
        <InsightsButton open={props.insightsOpen} onToggle={props.onToggleInsights} ref={props.insightsButton} />
        <Avatar name={props.account?.displayName ?? null} pictureUrl={props.account?.avatarUrl ?? null} size={34} />
      </div>
    </header>
  );
}
