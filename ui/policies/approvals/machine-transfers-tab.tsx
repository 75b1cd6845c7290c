// The `transfers` tab of a workstation's details panel: archive files held on
// their way to a website, and what became of the earlier ones.
import { useState } from 'react';
import { formatInstant } from '../../core/local-date-time';
import type { RequestClient } from '../../core/request/service-call';
import { FailureLine } from '../../core/views/failure-line';
import { browserImageUrls, type ImageUrls } from '../../media/screenshots/screenshot-services';
import {
  APPROVE_FILE_FAILED,
  DENY_FILE_FAILED,
  TRANSFERS_FAILED,
  decideTransfer,
  fetchTransfers,
  type TransferRequest,
} from './api';
import { fileFacts, shortDigest, transferChip } from './approval-texts';
import { WaitingSection } from './waiting-section';
import { WhoLine } from './who-line';
import { StatusChip } from './status-chip';
import { useHeldRequests } from './use-held-requests';
import './approvals.css';

export interface MachineTransfersTabProps {
  machineId: string;
  /** SuperAdministrator or Administrator: may change what the tab shows. */
  canManage: boolean;
  client: RequestClient;
  imageUrls?: ImageUrls;
}

const localTime = (utc: string) => formatInstant(utc) ?? utc;

export function MachineTransfersTab({
  machineId,
  canManage,
  client,
  imageUrls = browserImageUrls,
}: MachineTransfersTabProps) {
  const [failure, setFailure] = useState<string | null>(null);
  const transfers = useHeldRequests<TransferRequest>({
    listKey: machineId,
    load: (signal) => fetchTransfers(client, machineId, signal),
    decide: (item, decision) => decideTransfer(client, item.id, decision),
    decisionFailed: (decision) => (decision === 'approve' ? APPROVE_FILE_FAILED : DENY_FILE_FAILED),
    loadFailed: TRANSFERS_FAILED,
    showFailure: setFailure,
  });
  const items = transfers.items;
  const waiting = items?.filter((t) => t.status === 'Pending') ?? [];
  const earlier = items?.filter((t) => t.status !== 'Pending') ?? [];

  return (
    <div className="vt-drawer__tab-body vt-held">
      <p className="vt-held__intro">
        Zip and other archive files are held when the employee tries to upload them on a website. Approving lets exactly
        that file be sent once, within 24 hours — they attach it again and it goes through.
      </p>
      <FailureLine text={failure} />
      <WaitingSection
        headingId="vt-transfers-waiting"
        items={items === null ? null : waiting}
        held={transfers}
        empty="No files are waiting. A zip the employee tries to upload will appear here."
        titleOf={(t) => t.fileName}
        snapshotDescription="The screen when the file was held"
        client={client}
        imageUrls={imageUrls}
        canDecide={canManage}
        lines={(t) => (
          <>
            <p className="vt-held__line">{fileFacts(t)}</p>
            <WhoLine request={t} />
            <p className="vt-held__line vt-held__digest" title={t.sha256}>
              {shortDigest(t.sha256)}
            </p>
          </>
        )}
      />
      <section className="vt-held__section" aria-labelledby="vt-transfers-earlier">
        <h3 id="vt-transfers-earlier" className="vt-held__heading">
          Earlier requests
        </h3>
        {items === null ? (
          <p className="vt-held__empty">Loading…</p>
        ) : earlier.length === 0 ? (
          <p className="vt-held__empty">None yet.</p>
        ) : (
          <ul className="vt-earlier">
            {earlier.map((t) => {
              const chip = transferChip(t.status);
              return (
                <li key={t.id} className="vt-earlier__row" aria-label={t.fileName}>
                  <bdi className="vt-earlier__name">{t.fileName}</bdi>
                  <bdi className="vt-earlier__site">{t.site ?? ''}</bdi>
                  <span className="vt-earlier__time">{localTime(t.createdUtc)}</span>
                  <StatusChip label={chip.label} colour={chip.colour} />
                </li>
              );
            })}
          </ul>
        )}
      </section>
    </div>
  );
}
