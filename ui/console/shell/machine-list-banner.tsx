// The banner above the page area after a failed machine-list load.
import type { FleetError } from '../workstations/fleet-store';

export const PASSWORD_CHANGE_CODE = 'password_change_required';

interface Props {
  error: FleetError | null;
  loading: boolean;
  onRetry(): void;
}

export function MachineListBanner({ error, loading, onRetry }: Props) {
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
        <span className="vt-banner__text">{`${error.message} The list below is not showing this estate.`}</span>
      </div>
      <button type="button" className="vt-banner__button" disabled={loading} onClick={onRetry}>
        {loading ? 'Retrying…' : 'Retry'}
      </button>
    </div>
  );
}
