// A tab's section "Waiting for approval": "Loading…" until the first answer,
// its empty text, else a card for each held request.
import type { ReactNode } from 'react';
import type { RequestClient } from '../../core/request/service-call';
import type { ImageUrls } from '../../media/screenshots/screenshot-services';
import { HeldCard } from './held-card';
import type { HeldRequests } from './use-held-requests';

interface Props<T> {
  headingId: string;
  /** The requests still waiting; null until the first answer. */
  items: T[] | null;
  held: Pick<HeldRequests<T>, 'busy' | 'decide'>;
  empty: string;
  titleOf: (item: T) => string;
  snapshotDescription: string;
  client: RequestClient;
  imageUrls: ImageUrls;
  canDecide: boolean;
  /** What the card says of the request under its title. */
  lines: (item: T) => ReactNode;
}

export function WaitingSection<T extends { id: string; screenshotRef: string | null }>(props: Props<T>) {
  const { headingId, items, held, empty, titleOf, lines, ...card } = props;
  let body: ReactNode;
  if (items === null) body = <p className="vt-held__empty">Loading…</p>;
  else if (items.length === 0) body = <p className="vt-held__empty">{empty}</p>;
  else
    body = (
      <ul className="vt-held__cards">
        {items.map((item) => (
          <HeldCard
            key={item.id}
            title={titleOf(item)}
            screenshotRef={item.screenshotRef}
            busy={held.busy.has(item.id)}
            onDecide={(decision) => void held.decide(item, decision)}
            {...card}
          >
            {lines(item)}
          </HeldCard>
        ))}
      </ul>
    );
  return (
    <section className="vt-held__section" aria-labelledby={headingId}>
      <h3 id={headingId} className="vt-held__heading vt-held__heading--amber">
        Waiting for approval
      </h3>
      {body}
    </section>
  );
}
