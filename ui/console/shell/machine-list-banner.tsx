// The banner above the page area after a failed machine-list load.
import type { FleetError } from '../workstations/fleet-store';

export const PASSWORD_CHANGE_CODE = 'password_change_required';

export const LAST_LIST_KEPT = ' It is the last list loaded, not the current one.';

interface Props {
  error: FleetError | null;
  /** A list was loaded before the failure and is still shown. */
  loaded: boolean;
  loading: boolean;
  onRetry(): void;
}

export function MachineListBanner({ error, loaded, loading, onRetry }: Props) {
  if (!error) return null;
  if (error.code === PASSWORD_CHANGE_CODE) {
    return (
      <div className="vt-banner vt-banner--info" role="status">
        <div className="vt-banner__words">
          <strong className="vt-banner__title">Password change required</strong>
          <span className="vt-banner__text">
            {`${error.message} Open the profile menu at the bottom of the sidebar and choose Change Password.`}
          </span>
        </div>
      </div>
    );
  }
  return (
    <div className="vt-banner vt-banner--error" role="alert">
      <div className="vt-banner__words">
        <strong className="vt-banner__title">Could not load virtual machines</strong>
        <span className="vt-banner__text">
          {`${error.message} The list below is not showing this estate.${loaded ? LAST_LIST_KEPT : ''}`}
        </span>
      </div>
      <button type="button" className="vt-banner__button" disabled={loading} onClick={onRetry}>
        {loading ? 'Retrying…' : 'Retry'}
      </button>
    </div>
  );
}
