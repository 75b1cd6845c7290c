// Storage and retention of one kind or both: the policy editors (recordings
// first), whether this administrator may change them, and the stored files
// still queued for removal.
import { apiClient } from '../../core/api-client';
import { capabilityCache, useCapabilities, type CapabilityCache } from '../../core/capabilities';
import { LoadingIndicator } from '../../core/views/loading-indicator';
import type { Client, RetentionKind } from './api';
import { PolicyEditor } from './policy-editor';
import { queuedRemovals } from './retention-rules';
import { useRetentionOverview, type RetentionOverviewState } from './use-retention-overview';
import './retention.css';

export const MANAGE_RETENTION = 'ManageDataRetention';
export const VIEW_ONLY_TEXT =
  'You can view these policies. Changing them requires the “Manage data retention” permission.';

const ORDER: readonly RetentionKind[] = ['recordings', 'screenshots'];

interface ViewProps {
  kinds: readonly RetentionKind[];
  retention: RetentionOverviewState;
  canManage: boolean;
  /** Whether the capabilities are known: the view-only line waits for them. */
  capabilitiesKnown: boolean;
  client?: Client;
}

export function RetentionPanelView({ kinds, retention, canManage, capabilitiesKnown, client = apiClient }: ViewProps) {
  const { overview, error, loading, reload } = retention;
  const queued = overview === null ? null : queuedRemovals(overview);
  return (
    <div className="vt-retention">
      {error !== null && (
        <p className="vt-retention__error" role="alert">
          {error}
        </p>
      )}
      {loading && overview === null && <LoadingIndicator />}
      {capabilitiesKnown && !canManage && <p className="vt-retention__note">{VIEW_ONLY_TEXT}</p>}
      {overview !== null &&
        ORDER.filter((kind) => kinds.includes(kind)).map((kind) => (
          <PolicyEditor
            key={kind}
            kind={kind}
            overview={overview}
            canManage={canManage}
            onSaved={reload}
            client={client}
          />
        ))}
      {queued !== null && (
        <p className="vt-retention__queued">
          {queued.text}
          {queued.failing === null ? '.' : <span className="vt-retention__failing">{queued.failing}</span>}
        </p>
      )}
    </div>
  );
}

interface Props {
  kinds: readonly RetentionKind[];
  client?: Client;
  capabilities?: CapabilityCache;
}

/** The panel with its own overview: the retention dialog's, and the settings page's. */
export function RetentionPanel({ kinds, client = apiClient, capabilities = capabilityCache }: Props) {
  const retention = useRetentionOverview(client);
  const granted = useCapabilities(capabilities);
  return (
    <RetentionPanelView
      kinds={kinds}
      retention={retention}
      canManage={granted.has(MANAGE_RETENTION)}
      capabilitiesKnown={granted.loaded}
      client={client}
    />
  );
}
