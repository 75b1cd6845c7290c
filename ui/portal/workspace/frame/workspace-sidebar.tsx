// The sidebar: who is signed in, the tabs, the promotional card and sign-out.
import { forwardRef } from 'react';
import { ChevronIcon, ProductMark, SignOutIcon } from '../../../core/views/icons';
import type { EmployeeProfile } from '../../employee-session/employee-profile';
import { Avatar } from '../../../core/views/avatar';
import { employeeInitials } from '../display-formats';
import { TabIcon } from './tab-icons';
import { WORKSPACE_TABS, type TabId } from './workspace-tabs';

interface Props {
  profile: EmployeeProfile;
  tab: TabId;
  open: boolean;
  onTab(tab: TabId): void;
  onSignOut(): void;
}

export const WorkspaceSidebar = forwardRef<HTMLButtonElement, Props>(function WorkspaceSidebar(
  { profile, tab, open, onTab, onSignOut },
  firstTab,
) {
  return (
    <aside className={`ws-sidebar${open ? ' ws-sidebar--open' : ''}`} aria-label="Workspace">
      <div className="ws-brand">
        <ProductMark />
        <span className="ws-label">VarnelTeam</span>
      </div>
      <div className="ws-me">
        <span className="ws-me__avatar">
          <Avatar name={profile.displayName} pictureUrl={profile.avatarUrl} initials={employeeInitials} size={40} />
          <span className="ws-me__presence" aria-hidden="true" />
        </span>
        <span className="ws-label ws-me__text">
          <bdi className="ws-me__name">{profile.displayName}</bdi>
          <span className="ws-muted">{profile.jobTitle !== '' ? <bdi>{profile.jobTitle}</bdi> : 'Employee'}</span>
        </span>
      </div>
      <nav className="ws-nav" aria-label="Workspace pages">
        {WORKSPACE_TABS.map((t, i) => (
          <button
            key={t.id}
            ref={i === 0 ? firstTab : undefined}
            type="button"
            className={`ws-nav__tab${t.id === tab ? ' ws-nav__tab--current' : ''}`}
            aria-current={t.id === tab ? 'page' : undefined}
            title={t.label}
            onClick={() => onTab(t.id)}
          >
            <TabIcon tab={t.id} />
            <span className="ws-label">{t.label}</span>
          </button>
        ))}
      </nav>
      <div className="ws-promo">
        <p className="ws-promo__title">A more productive you with VarnelTeam</p>
        <p className="ws-muted">Work smarter. Together.</p>
        <button
          type="button"
          className="ws-icon-button ws-promo__go ws-forward"
          aria-label="See my activity"
          onClick={() => onTab('activity')}
        >
          <ChevronIcon />
        </button>
      </div>
      <button type="button" className="ws-nav__tab ws-sign-out" onClick={onSignOut}>
        <SignOutIcon />
        <span className="ws-label">Sign Out</span>
      </button>
    </aside>
  );
});
