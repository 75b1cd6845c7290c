// One held request as a card: the snapshot, what the tab says of it, and the
// decision for those who may decide.
import type { ReactNode } from 'react';
import type { RequestClient } from '../../core/request/service-call';
import type { ImageUrls } from '../../media/screenshots/screenshot-services';
import type { Decision } from './api';
import { DecisionButtons } from './decision-buttons';
import { RequestSnapshot } from './request-snapshot';

interface Props {
  /** What was held: the card's name and its title line. */
  title: string;
  screenshotRef: string | null;
  snapshotDescription: string;
  client: RequestClient;
  imageUrls: ImageUrls;
  canDecide: boolean;
  busy: boolean;
  onDecide: (decision: Decision) => void;
  children: ReactNode;
}

export function HeldCard({
  title,
  screenshotRef,
  snapshotDescription,
  client,
  imageUrls,
  canDecide,
  busy,
  onDecide,
  children,
}: Props) {
  return (
    <li className="vt-held__card" aria-label={title}>
      <RequestSnapshot
        screenshotRef={screenshotRef}
        description={snapshotDescription}
        client={client}
        imageUrls={imageUrls}
      />
      <div className="vt-held__body">
        <bdi className="vt-held__title">{title}</bdi>
        {children}
      </div>
      {canDecide && <DecisionButtons subject={title} busy={busy} onDecide={onDecide} />}
    </li>
  );
}
