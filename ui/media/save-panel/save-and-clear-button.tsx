// "Save & Clear" for one workstation: saves everything waiting for it into
// the folder, then asks the service to remove only what was saved.
import { useState } from 'react';
import type { ArchiveBridge } from '../../core/archive-bridge';
import { DestructiveConfirmDialog } from '../../core/views/destructive-confirm-dialog';
import { Name } from '../../core/views/name';
import type { MediaArchiver } from '../archiver/media-archiver';
import { saveAndClearNotice, type PageNotice } from './panel-state';
import { useArchiverStatus } from './save-panel';

export const OUTSIDE_HOST_REASON = 'Open the VarnelTeam desktop app to save to your computer and clear.';
export const NO_FOLDER_REASON = 'Choose a folder to save to first (Save to this computer, above).';

interface Props {
  vmId: string;
  employeeName: string;
  onNotice(notice: PageNotice): void;
  archiver: MediaArchiver;
  host: Pick<ArchiveBridge, 'isAvailable'>;
}

export function SaveAndClearButton({ vmId, employeeName, onNotice, archiver, host }: Props) {
  const status = useArchiverStatus(archiver);
  const [insideHost] = useState(() => host.isAvailable());
  const [open, setOpen] = useState(false);
  const folder = status.folder;

  const reason = !insideHost ? OUTSIDE_HOST_REASON : folder === null ? NO_FOLDER_REASON : null;
  const disabled = reason !== null || status.running;

  const confirm = async () => {
    const result = await archiver.saveAndClear(vmId);
    onNotice(saveAndClearNotice(result, folder ?? ''));
  };

  return (
    <>
      <button
        type="button"
        className="vt-button vt-save-clear"
        disabled={disabled}
        title={reason ?? undefined}
        onClick={() => setOpen(true)}
      >
        Save &amp; Clear
      </button>
      {open && (
        <DestructiveConfirmDialog
          title={
            <>
              Save &amp; clear <Name>{employeeName}</Name>
            </>
          }
          facts={[
            { label: 'Saves to', value: folder ?? '' },
            { label: 'Then removes', value: 'Only what was saved, from the server' },
          ]}
          explanation={
            <>
              Every recording and screenshot of <Name>{employeeName}</Name> captured until now is first saved into your
              folder. Only the files that were saved are then removed from the server; anything that could not be saved
              stays there.
            </>
          }
          confirmLabel="Save & Clear"
          onConfirm={confirm}
          onClose={() => setOpen(false)}
        />
      )}
    </>
  );
}
