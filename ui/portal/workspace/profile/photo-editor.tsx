// The profile photo: upload or change it (prepared here as a small square JPEG), or remove it.
import { useRef, useState } from 'react';
import type { RequestClient } from '../../../core/request/service-call';
import type { EmployeeProfile } from '../../employee-session/employee-profile';
import { savePhoto } from '../api';
import { Avatar } from '../../../core/views/avatar';
import { employeeInitials } from '../display-formats';
import { browserPhotoTools, preparePhoto, type PhotoTools } from './photo-crop';
import './profile.css';
import { FailureLine } from '../../../core/views/failure-line';

interface Props {
  client: RequestClient;
  profile: EmployeeProfile;
  onProfile(next: EmployeeProfile): void;
  tools?: PhotoTools;
}

const textOf = (e: unknown, fallback: string) => (e instanceof Error && e.message !== '' ? e.message : fallback);

export function PhotoEditor({ client, profile, onProfile, tools = browserPhotoTools }: Props) {
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const chooser = useRef<HTMLInputElement>(null);
  const hasPhoto = profile.avatarUrl !== null;

  const upload = async (file: File) => {
    setBusy(true);
    setError(null);
    try {
      onProfile(await savePhoto(client, await preparePhoto(file, tools)));
    } catch (e) {
      setError(textOf(e, 'Upload failed.'));
    } finally {
      setBusy(false);
      if (chooser.current) chooser.current.value = '';
    }
  };

  const remove = async () => {
    setBusy(true);
    setError(null);
    try {
      onProfile(await savePhoto(client, null));
    } catch (e) {
      setError(textOf(e, 'Failed to remove.'));
    } finally {
      setBusy(false);
    }
  };

  return (
    <div className="ws-photo">
      <Avatar name={profile.displayName} pictureUrl={profile.avatarUrl} initials={employeeInitials} size={88} />
      <div className="ws-photo__actions">
        <div className="ws-photo__buttons">
          <button type="button" className="vt-button" disabled={busy} onClick={() => chooser.current?.click()}>
            {busy ? 'Uploading…' : hasPhoto ? 'Change photo' : 'Upload photo'}
          </button>
          {hasPhoto && (
            <button type="button" className="vt-button" disabled={busy} onClick={() => void remove()}>
              Remove
            </button>
          )}
        </div>
        <input
          ref={chooser}
          type="file"
          accept="image/*"
          className="visually-hidden"
          tabIndex={-1}
          aria-label="Profile photo file"
          onChange={(event) => {
            const file = event.target.files?.[0];
            if (file) void upload(file);
          }}
        />
        {error !== null ? (
          <FailureLine text={error} />
        ) : (
          <p className="ws-muted">JPG or PNG — a square photo looks best.</p>
        )}
      </div>
    </div>
  );
}
