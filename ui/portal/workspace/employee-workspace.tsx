// The employee workspace: sidebar, top bar and header around one tab at a time.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
// The shared rules come first, the panels' own next, the layout by window size last.
import './workspace.css';
import { MenuIcon } from '../../core/views/icons';
import type { WorkspaceProps } from '../workspace-slot';
import { BreakCard } from './break/break-card';
import { useBreakState } from './break/break-state';
import { WorkCalendar } from './calendar/work-calendar';
import { ConsentPage } from './consent/consent-page';
import { formatToday } from './display-formats';
import { useClock } from './frame/use-clock';
import { WaveIcon } from './frame/tab-icons';
import { WorkspaceSidebar } from './frame/workspace-sidebar';
import {
  FOCUS_DELAY_MS,
  FOCUS_ELEMENT_IDS,
  headerQuote,
  headerTitle,
  isPresentTab,
  type FocusTarget,
  type TabId,
  type TabTarget,
} from './frame/workspace-tabs';
import { BREAK_CLOCK_MS, workspaceNotifications } from './notifications/notification-rules';
import { StatusBell } from './notifications/status-bell';
import { useUnreadCount } from './notifications/use-unread-count';
import { ProductivityCard } from './productivity/productivity-card';
import { ProductivityDetail } from './productivity/productivity-detail';
import { PasswordForm } from './profile/password-form';
import { ProfileForm } from './profile/profile-form';
import { ProfileSummary } from './profile/profile-summary';
import { WorkspaceSearch } from './search/workspace-search';
import './workspace-layout.css';

export function EmployeeWorkspace({ session, profile, onProfile, onSignOut }: WorkspaceProps) {
  const [tab, setTab] = useState<TabId>('overview');
  const [navOpen, setNavOpen] = useState(false);
  const content = useRef<HTMLDivElement>(null);
  const firstTab = useRef<HTMLButtonElement>(null);
  const focusTimer = useRef<ReturnType<typeof setTimeout> | null>(null);

  const breaks = useBreakState(session);
  // No conversation tab yet, so the conversation is never the one in view.
  const unread = useUnreadCount(session, false);
  const noticeClock = useClock(BREAK_CLOCK_MS, breaks.onBreak);
  const notifications = useMemo(
    () =>
      workspaceNotifications({
        unread,
        breakRecord: breaks.record,
        nowMs: noticeClock,
        chosenMinutes: breaks.chosenMinutes,
      }),
    [unread, breaks.record, noticeClock, breaks.chosenMinutes],
  );

  useEffect(
    () => () => {
      if (focusTimer.current !== null) clearTimeout(focusTimer.current);
    },
    [],
  );

  const navigate = useCallback((target: TabTarget, focus?: FocusTarget) => {
    setNavOpen(false);
    if (!isPresentTab(target)) return;
    setTab(target);
    content.current?.scrollTo?.({ top: 0 });
    if (focusTimer.current !== null) clearTimeout(focusTimer.current);
    focusTimer.current = null;
    if (focus === undefined) return;
    focusTimer.current = setTimeout(() => {
      const element = document.getElementById(FOCUS_ELEMENT_IDS[focus]);
      element?.scrollIntoView?.({ block: 'center' });
      element?.focus();
    }, FOCUS_DELAY_MS);
  }, []);

  useEffect(() => {
    if (!navOpen) return;
    firstTab.current?.focus();
    const escape = (event: KeyboardEvent) => {
      if (event.key === 'Escape') setNavOpen(false);
    };
    document.addEventListener('keydown', escape);
    return () => document.removeEventListener('keydown', escape);
  }, [navOpen]);

  const reloadProfile = useCallback(() => {
    session.loadProfile().then(onProfile, () => undefined);
  }, [session, onProfile]);

  return (
    <div className="ws-root">
      <WorkspaceSidebar
        ref={firstTab}
        profile={profile}
        tab={tab}
        open={navOpen}
        onTab={(t) => navigate(t)}
        onSignOut={onSignOut}
      />
      {navOpen && <div className="ws-nav-backdrop" aria-hidden="true" onClick={() => setNavOpen(false)} />}
      <div className="ws-main">
        <div className="ws-topbar">
          <button
            type="button"
            className="ws-icon-button ws-open-nav"
            aria-label="Open navigation"
            aria-expanded={navOpen}
            onClick={() => setNavOpen(true)}
          >
            <MenuIcon />
          </button>
          <WorkspaceSearch onChoose={navigate} />
          <StatusBell items={notifications} onOpen={(t) => navigate(t)} />
          <div className="ws-keep-going" aria-hidden="true">
            <strong>Keep going!</strong>
            <span className="ws-muted">Great things happen with focused work.</span>
          </div>
        </div>
        <main className="ws-content" ref={content}>
          <header className="ws-header">
            <div>
              <h1 className="ws-header__title">
                {headerTitle(tab, profile.displayName)}
                {tab === 'overview' && (
                  <span className="ws-wave" aria-hidden="true">
                    <WaveIcon />
                  </span>
                )}
              </h1>
              <p className="ws-muted">{formatToday(new Date())}</p>
            </div>
            <blockquote className="ws-quote">{headerQuote(tab)}</blockquote>
          </header>
          <TabContent
            tab={tab}
            session={session}
            profile={profile}
            onProfile={onProfile}
            reloadProfile={reloadProfile}
            breaks={breaks}
            navigate={navigate}
          />
        </main>
      </div>
    </div>
  );
}

interface TabProps extends Omit<WorkspaceProps, 'onSignOut'> {
  tab: TabId;
  reloadProfile(): void;
  breaks: ReturnType<typeof useBreakState>;
  navigate(target: TabTarget, focus?: FocusTarget): void;
}

function TabContent({ tab, session, profile, onProfile, reloadProfile, breaks, navigate }: TabProps) {
  switch (tab) {
    case 'overview':
      return (
        <div className="ws-grid ws-grid--overview">
          <ProfileSummary profile={profile} onEdit={() => navigate('profile', 'profile-name')} />
          <ProductivityCard client={session} onSeeActivity={() => navigate('activity')} />
          <BreakCard state={breaks} />
          <WorkCalendar client={session} size="small" />
          <WordBlock />
        </div>
      );
    case 'activity':
      return (
        <div className="ws-grid ws-grid--two">
          <ProductivityDetail client={session} />
          <WorkCalendar client={session} size="large" />
        </div>
      );
    case 'schedule':
      return (
        <div className="ws-grid ws-grid--two">
          <WorkCalendar client={session} size="large" />
          <BreakCard state={breaks} />
        </div>
      );
    case 'consent':
      return <ConsentPage client={session} profile={profile} onProfile={onProfile} reloadProfile={reloadProfile} />;
    case 'profile':
      return (
        <div className="ws-grid ws-grid--two">
          <ProfileForm client={session} profile={profile} onProfile={onProfile} />
          <PasswordForm changePassword={(current, next) => session.changePassword(current, next)} />
        </div>
      );
  }
}

function WordBlock() {
  return (
    <section className="ws-words" aria-label="A word for today">
      <p className="ws-words__big">Focus. Breathe. Build.</p>
      <p className="ws-muted">Your time, your pace — every step you take here counts.</p>
    </section>
  );
}
