// "My profile": name, job title and phone, saved together; the e-mail is shown only.
import { useState, type FormEvent } from 'react';
import type { RequestClient } from '../../../core/request/service-call';
import type { EmployeeProfile } from '../../employee-session/employee-profile';
import { saveProfile, type ProfileChanges } from '../api';
import { FormField } from '../frame/form-field';
import { FOCUS_ELEMENT_IDS } from '../frame/workspace-tabs';
import { WorkspacePanel } from '../frame/workspace-panel';
import { PhotoEditor } from './photo-editor';
import { FailureLine } from '../../../core/views/failure-line';

interface Props {
  client: RequestClient;
  profile: EmployeeProfile;
  onProfile(next: EmployeeProfile): void;
}

const fieldsOf = (p: EmployeeProfile): ProfileChanges => ({
  displayName: p.displayName,
  jobTitle: p.jobTitle,
  phone: p.phone ?? '',
});

export function ProfileForm({ client, profile, onProfile }: Props) {
  const [fields, setFields] = useState<ProfileChanges>(() => fieldsOf(profile));
  const [saving, setSaving] = useState(false);
  const [saved, setSaved] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const edit = (name: keyof ProfileChanges, value: string) => {
    setFields((f) => ({ ...f, [name]: value }));
    setSaved(false);
  };

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    setSaving(true);
    setError(null);
    try {
      onProfile(await saveProfile(client, fields));
      setSaved(true);
    } catch (e) {
      setError(e instanceof Error && e.message !== '' ? e.message : 'Failed to save.');
    } finally {
      setSaving(false);
    }
  };

  const reset = () => {
    setFields(fieldsOf(profile));
    setError(null);
    setSaved(false);
  };

  return (
    <WorkspacePanel
      title="My profile"
      className="ws-profile-form"
      menu={{ name: 'Profile form options', actions: [{ label: 'Reset changes', run: reset }] }}
    >
      <PhotoEditor client={client} profile={profile} onProfile={onProfile} />
      <form className="ws-form" onSubmit={(e) => void submit(e)}>
        <FormField
          label="Name"
          id={FOCUS_ELEMENT_IDS['profile-name']}
          value={fields.displayName}
          autoComplete="name"
          onChange={(e) => edit('displayName', e.target.value)}
        />
        <FormField
          label="Job title"
          value={fields.jobTitle}
          autoComplete="organization-title"
          onChange={(e) => edit('jobTitle', e.target.value)}
        />
        <FormField
          label="Phone"
          type="tel"
          value={fields.phone}
          placeholder="optional"
          autoComplete="tel"
          onChange={(e) => edit('phone', e.target.value)}
        />
        <FormField label="Email" value={profile.email} readOnly />
        <FailureLine text={error} />
        <button type="submit" className="vt-button vt-button--primary" disabled={saving}>
          {saving ? 'Saving…' : saved ? 'Saved ✓' : 'Save Profile'}
        </button>
      </form>
    </WorkspacePanel>
  );
}
