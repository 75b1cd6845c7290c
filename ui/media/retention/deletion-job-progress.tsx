// The status box of a running background deletion: what it deletes, how far it
// got and a progress bar.
import type { DeletionJob } from './api';
import { Name } from '../../core/views/name';
import { jobPercent, jobProgressParts } from './bulk-deletion-rules';
import './retention.css';

export function DeletionJobProgress({ job }: { job: DeletionJob | null }) {
  const percent = jobPercent(job);
  const { scope, progress, freed } = jobProgressParts(job);
  return (
    <div className="vt-deletion-job" role="status">
      <p className="vt-deletion-job__line">
        <span className="vt-spinner" aria-hidden="true" />
        <span>
          <strong>Deleting in the background</strong>
          {' · '}
          <Name>{scope}</Name>
          {` · ${progress}${freed}`}
        </span>
      </p>
      <div
        className="vt-deletion-job__bar"
        role="progressbar"
        aria-label="Deletion progress"
        aria-valuemin={0}
        aria-valuemax={100}
        aria-valuenow={percent}
      >
        <span className="vt-deletion-job__fill" style={{ width: `${percent}%` }} />
      </div>
      <p className="vt-deletion-job__hint">You can keep working; this page refreshes when it finishes.</p>
    </div>
  );
}
