// The machine's uninstall password: read once per drawer, shown masked until
// revealed, changed or cleared by a Super Administrator. It lives only in the
// drawer's state.
import { useCallback, useEffect, useId, useRef, useState } from 'react';
import { errorMessage } from '../../core/api-error';
import { fetchUninstallPassword, setUninstallPassword, type Client } from './api';
import { CopyStatus, useCopy } from './copy-row';
import type { ClipboardWriter } from './clipboard';
import { canSavePassword, maskedPassword } from './machine-rules';

export const PASSWORD_LOAD_TEXT = 'Could not load the uninstall password.';
export const PASSWORD_SAVE_TEXT = 'Could not save the uninstall password.';

export interface PasswordState {
  loaded: boolean;
  loadFailed: boolean;
  password: string | null;
  revealed: boolean;
  editing: boolean;
  edit: string;
  saving: boolean;
  saveFailure: string | null;
}

const START: PasswordState = {
  loaded: false,
  loadFailed: false,
  password: null,
  revealed: false,
  editing: false,
  edit: '',
  saving: false,
  saveFailure: null,
};

export interface UninstallPassword {
  state: PasswordState;
  /** Reads the password unless it was read (or tried) already. */
  loadOnce(): void;
  toggleReveal(): void;
  startEdit(): void;
  changeEdit(text: string): void;
  cancelEdit(): void;
  save(password: string | null): Promise<void>;
}

/** The drawer's hold on one machine's password. */
export function useUninstallPassword(machineId: string, client: Client): UninstallPassword {
  const [state, setState] = useState<PasswordState>(START);
  const requested = useRef(false);
  const open = useRef(true);
  useEffect(
    () => () => {
      open.current = false;
    },
    [],
  );

  const patch = (change: Partial<PasswordState>) => {
    if (open.current) setState((was) => ({ ...was, ...change }));
  };

  const loadOnce = useCallback(() => {
    if (requested.current) return;
    requested.current = true;
    fetchUninstallPassword(machineId, client).then(
      (password) => patch({ loaded: true, password }),
      () => patch({ loaded: true, loadFailed: true }),
    );
  }, [machineId, client]);

  const save = useCallback(
    async (password: string | null) => {
      const value = password === null ? null : password.trim();
      patch({ saving: true, saveFailure: null });
      try {
        await setUninstallPassword(machineId, value, client);
        patch({ saving: false, password: value, editing: false, edit: '' });
      } catch (error) {
        patch({ saving: false, saveFailure: errorMessage(error, PASSWORD_SAVE_TEXT) });
      }
    },
    [machineId, client],
  );

  return {
    state,
    loadOnce,
    toggleReveal: () => patch({ revealed: !state.revealed }),
    startEdit: () => patch({ editing: true, edit: state.password ?? '', saveFailure: null }),
    changeEdit: (text) => patch({ edit: text }),
    cancelEdit: () => patch({ editing: false, edit: '', saveFailure: null }),
    save,
  };
}

interface Props {
  hold: UninstallPassword;
  clipboard: ClipboardWriter;
}

export function UninstallPasswordSection({ hold, clipboard }: Props) {
  const id = useId();
  const copy = useCopy(clipboard);
  const { state } = hold;
  const { loadOnce } = hold;
  useEffect(() => loadOnce(), [loadOnce]);

  let display;
  if (!state.loaded) display = <p className="vt-password__value">Loading…</p>;
  else if (state.loadFailed) {
    display = (
      <p className="vt-drawer__error" role="alert">
        {PASSWORD_LOAD_TEXT}
      </p>
    );
  } else if (state.password === null) {
    display = (
      <p className="vt-password__value vt-password__value--none">Not set — no password required to uninstall</p>
    );
  } else {
    display = (
      <p className="vt-password__value vt-password__value--set" data-testid="uninstall-password">
        {state.revealed ? state.password : <span aria-label="Hidden password">{maskedPassword(state.password)}</span>}
      </p>
    );
  }

  const canChange = state.loaded && !state.loadFailed;
  return (
    <section className="vt-drawer__section" aria-labelledby={`${id}-heading`}>
      <h3 id={`${id}-heading`} className="vt-drawer__section-title">
        UNINSTALL PASSWORD
      </h3>
      <p className="vt-drawer__text">
        Required to uninstall this machine's agent. Only a Super Administrator can see or change it — the employee must
        ask you for it. The agent picks up a change within a few minutes.
      </p>
      {state.editing ? (
        <form
          className="vt-password__edit"
          onSubmit={(event) => {
            event.preventDefault();
            if (canSavePassword(state.edit) && !state.saving) void hold.save(state.edit);
          }}
        >
          <label htmlFor={`${id}-edit`} className="vt-visually-hidden">
            New uninstall password
          </label>
          <input
            id={`${id}-edit`}
            className="vt-input"
            type="text"
            autoComplete="off"
            spellCheck={false}
            placeholder="At least 6 characters"
            value={state.edit}
            onChange={(event) => hold.changeEdit(event.target.value)}
          />
          <div className="vt-password__buttons">
            <button
              type="submit"
              className="vt-button vt-button--primary vt-button--small"
              disabled={!canSavePassword(state.edit) || state.saving}
            >
              {state.saving ? 'Saving…' : 'Save'}
            </button>
            <button
              type="button"
              className="vt-button vt-button--small"
              disabled={state.saving}
              onClick={hold.cancelEdit}
            >
              Cancel
            </button>
            {state.password !== null && (
              <button
                type="button"
                className="vt-button vt-button--danger vt-button--small"
                disabled={state.saving}
                onClick={() => void hold.save(null)}
              >
                Clear
              </button>
            )}
          </div>
        </form>
      ) : (
        <div className="vt-password__shown">
          {display}
          {canChange && (
            <div className="vt-password__buttons">
              {state.password !== null && (
                <>
                  <button
                    type="button"
                    className="vt-button vt-button--small"
                    aria-pressed={state.revealed}
                    onClick={hold.toggleReveal}
                  >
                    <EyeIcon crossed={state.revealed} /> {state.revealed ? 'Hide' : 'Reveal'}
                  </button>
                  <button
                    type="button"
                    className="vt-button vt-button--small"
                    aria-label="Copy uninstall password"
                    onClick={() => void copy.copy('Uninstall password', state.password ?? '')}
                  >
                    Copy
                  </button>
                </>
              )}
              <button type="button" className="vt-button vt-button--small" onClick={hold.startEdit}>
                {state.password === null ? 'Set' : 'Change'}
              </button>
            </div>
          )}
        </div>
      )}
      {state.saveFailure && (
        <p className="vt-drawer__error" role="alert">
          {state.saveFailure}
        </p>
      )}
      <CopyStatus state={copy} />
    </section>
  );
}

function EyeIcon({ crossed }: { crossed: boolean }) {
  return (
    <svg
      className="vt-eye"
      width="14"
      height="14"
      viewBox="0 0 24 24"
      aria-hidden="true"
      fill="none"
      stroke="currentColor"
      strokeWidth="2"
      strokeLinecap="round"
    >
      <path d="M2 12s3.6-7 10-7 10 7 10 7-3.6 7-10 7S2 12 2 12z" />
      <circle cx="12" cy="12" r="3" />
      {crossed && <path d="M4 4l16 16" />}
    </svg>
  );
}
