// The profile menu at the sidebar's foot: who is signed in, and Sign Out.
import { useId, useState } from 'react';
import { isolateName } from '../../core/format/names-in-text';
import { Avatar } from '../../core/views/avatar';
import { Name } from '../../core/views/name';
import type { OwnAccount } from '../../core/own-account';
import { ChevronIcon, SignOutIcon } from '../../core/views/icons';
import { usePopover } from './use-popover';

export const SIGN_OUT_FAILED = 'Could not reach the service to sign out. Please try again.';

interface Props {
  account: OwnAccount | null;
  roleLabel(role: string): string;
  collapsed: boolean;
  onSignOut(): Promise<void>;
}

export function ProfileMenu({ account, roleLabel, collapsed, onSignOut }: Props) {
  const { open, setOpen, trigger: button, panel: menu } = usePopover();
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const menuId = useId();
  const labelId = useId();

  const name = account?.displayName || '—';
  const role = account ? roleLabel(account.role) : '—';

  async function signOut() {
    setBusy(true);
    setError(null);
    try {
      await onSignOut();
    } catch {
      // No answer from the service: the session stays as it was.
      setError(SIGN_OUT_FAILED);
      setBusy(false);
    }
  }

  return (
    <div className="vt-profile">
      {open && (
        <div ref={menu} id={menuId} className="vt-profile__menu vt-glass" role="dialog" aria-label="Profile">
          <div className="vt-profile__header">
            <Avatar name={account?.displayName ?? null} pictureUrl={account?.avatarUrl ?? null} size={44} />
            <div className="vt-profile__who">
              <strong>{name}</strong>
              <span>{role}</span>
              {account?.email && <span className="vt-profile__email">{account.email}</span>}
            </div>
          </div>
          <div className="vt-profile__active">
            <span className="vt-presence vt-presence--inline" aria-hidden="true" />
            Active
          </div>
          <button
            type="button"
            className="vt-profile__item vt-profile__item--danger"
            disabled={busy}
            onClick={() => void signOut()}
          >
            <SignOutIcon />
            Sign Out
          </button>
          {error && (
            <p className="vt-profile__error" role="alert">
              {error}
            </p>
          )}
        </div>
      )}
      <button
        ref={button}
        type="button"
        className="vt-profile__button"
        aria-haspopup="dialog"
        aria-expanded={open}
        aria-controls={open ? menuId : undefined}
        aria-labelledby={labelId}
        title={collapsed ? isolateName(name) : undefined}
        onClick={() => setOpen((was) => !was)}
      >
        <span id={labelId} hidden>
          <Name>{name}</Name>, {role}
        </span>
        <span className="vt-profile__avatar">
          <Avatar name={account?.displayName ?? null} pictureUrl={account?.avatarUrl ?? null} size={34} />
          <span className="vt-presence" aria-hidden="true" />
        </span>
        {!collapsed && (
          <>
            <span className="vt-profile__text">
              <span className="vt-profile__name">{name}</span>
              <span className="vt-profile__role">{role}</span>
            </span>
            <span className={`vt-profile__arrow${open ? ' vt-profile__arrow--open' : ''}`}>
              <ChevronIcon />
            </span>
          </>
        )}
      </button>
    </div>
  );
}
