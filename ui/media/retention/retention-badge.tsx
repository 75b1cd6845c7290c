// The pill beside a media page's title: the kind's automatic deletion and its
// stored size; a button that opens the retention dialog where the page lets it.
import { useState } from 'react';
import { apiClient } from '../../core/api-client';
import { capabilityCache, type CapabilityCache } from '../../core/capabilities';
import { formatBytes } from '../../core/format/bytes';
import type { Client, RetentionKind, RetentionOverview } from './api';
import { RetentionDialog } from './retention-dialog';
import { badgeText, policyOfKind, storageOfKind } from './retention-rules';
import type { RetentionOverviewState } from './use-retention-overview';
import './retention.css';

export const MANAGE_TOOLTIP = 'Manage retention';

interface Props {
  kind: RetentionKind;
  overview: RetentionOverview | null;
  /** Opens the retention dialog; without it the badge only shows. */
  onManage?: () => void;
}

export function RetentionBadge({ kind, overview, onManage }: Props) {
  const enabled = overview !== null && policyOfKind(overview, kind).enabled;
  const className = `vt-retention-badge${enabled ? ' vt-retention-badge--on' : ''}`;
  const content = (
    <>
      <span>{badgeText(kind, overview)}</span>
      {overview !== null && (
        <span className="vt-retention-badge__size">{` · ${formatBytes(storageOfKind(overview, kind).bytes)}`}</span>
      )}
    </>
  );
  if (onManage === undefined) return <span className={className}>{content}</span>;
  return (
    <button
      type="button"
      className={`${className} vt-retention-badge--button`}
      title={MANAGE_TOOLTIP}
      onClick={onManage}
    >
      {content}
    </button>
  );
}

interface ManagedProps {
  kind: RetentionKind;
  /** The page's overview: reloaded when the dialog closes. */
  retention: RetentionOverviewState;
  /** False: the badge only shows. */
  manageable?: boolean;
  client?: Client;
  capabilities?: CapabilityCache;
}

/** The badge with its dialog, as the media pages show it. */
export function RetentionBadgeWithDialog({
  kind,
  retention,
  manageable = true,
  client = apiClient,
  capabilities = capabilityCache,
}: ManagedProps) {
  const [open, setOpen] = useState(false);
  return (
    <>
      <RetentionBadge
        kind={kind}
        overview={retention.overview}
        onManage={manageable ? () => setOpen(true) : undefined}
      />
      {open && (
        <RetentionDialog
          kind={kind}
          client={client}
          capabilities={capabilities}
          onClose={() => {
            setOpen(false);
            retention.reload();
          }}
        />
      )}
    </>
  );
}
