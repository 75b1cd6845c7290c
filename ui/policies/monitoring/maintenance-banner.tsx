// The red banner shown while the edited switches have maintenance mode on.
import { WarningIcon } from '../../core/views/icons';
import { MAINTENANCE_BANNER_TEXT, MAINTENANCE_BANNER_TITLE } from './policy-rules';

export function MaintenanceBanner({ compact = false }: { compact?: boolean }) {
  return (
    <div className={`vt-mon-maintenance${compact ? ' vt-mon-maintenance--compact' : ''}`} role="status">
      <span className="vt-mon-maintenance__icon">
        <WarningIcon size={compact ? 14 : 18} />
      </span>
      <p className="vt-mon-maintenance__words">
        <strong>{MAINTENANCE_BANNER_TITLE}</strong> {MAINTENANCE_BANNER_TEXT}
      </p>
    </div>
  );
}
