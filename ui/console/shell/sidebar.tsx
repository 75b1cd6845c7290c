// The navigation column: wide, collapsed to icons, or a drawer in the narrow layout.
import type { PageId } from '../pages/page-id';
import { pageRow } from '../pages/page-manifest';
import type { OwnAccount } from '../../core/own-account';
import { ChevronIcon, ProductMark } from '../../core/views/icons';
import { PageIcon } from './page-icon';
import { ProfileMenu } from './profile-menu';

interface Props {
  pages: readonly PageId[];
  current: PageId;
  collapsed: boolean;
  narrow: boolean;
  open: boolean;
  account: OwnAccount | null;
  roleLabel(role: string): string;
  onChoose(page: PageId): void;
  onToggleCollapsed(): void;
  onSignOut(): Promise<void>;
}

export function Sidebar(props: Props) {
  const { pages, current, narrow, open } = props;
  // The drawer is never collapsed.
  const collapsed = props.collapsed && !narrow;
  const classes = ['vt-sidebar', 'vt-glass'];
  if (collapsed) classes.push('vt-sidebar--collapsed');
  if (narrow) classes.push('vt-sidebar--drawer');
  if (narrow && open) classes.push('vt-sidebar--open');

  return (
    <aside
      className={classes.join(' ')}
      id="vt-sidebar"
      aria-label="Sidebar"
      // An unopened drawer is off screen: keep it out of the tab order and the accessibility tree.
      inert={narrow && !open}
    >
      <div className="vt-sidebar__brand">
        <ProductMark />
        {!collapsed && <span className="vt-sidebar__product">VarnelTeam</span>}
      </div>
      <nav className="vt-sidebar__nav" aria-label="Console pages">
        <ul>
          {pages.map((page) => {
            const label = pageRow(page).label;
            const active = page === current;
            return (
              <li key={page}>
                <button
                  type="button"
                  className={`vt-nav-item${active ? ' vt-nav-item--active' : ''}`}
                  aria-current={active ? 'page' : undefined}
                  aria-label={collapsed ? label : undefined}
                  data-tooltip={collapsed ? label : undefined}
                  title={collapsed ? label : undefined}
                  onClick={() => props.onChoose(page)}
                >
                  <PageIcon page={page} />
                  {!collapsed && <span className="vt-nav-item__label">{label}</span>}
                </button>
              </li>
            );
          })}
        </ul>
      </nav>
      {!narrow && (
        <button
          type="button"
          className="vt-sidebar__toggle"
          aria-label={collapsed ? 'Expand sidebar' : 'Collapse sidebar'}
          title={collapsed ? 'Expand sidebar' : 'Collapse sidebar'}
          aria-expanded={!collapsed}
          onClick={props.onToggleCollapsed}
        >
          <span className={collapsed ? 'vt-sidebar__toggle-icon--flip' : undefined}>
            <ChevronIcon size={12} />
          </span>
        </button>
      )}
      <div className="vt-sidebar__foot">
        <ProfileMenu
          account={props.account}
          roleLabel={props.roleLabel}
          collapsed={collapsed}
          onSignOut={props.onSignOut}
        />
      </div>
    </aside>
  );
}
