// "Change password": the current one and the new one twice; the service judges its strength.
import { useState, type FormEvent } from 'react';
import type { EmployeeProfile } from '../../employee-session/employee-profile';
import { FormField } from '../frame/form-field';
import { FOCUS_ELEMENT_IDS } from '../frame/workspace-tabs';
import { WorkspacePanel } from '../frame/workspace-panel';
import { FailureLine } from '../../../core/views/failure-line';

interface Props {
  changePassword(currentPassword: string, newPassword: string): Promise<EmployeeProfile>;
}

const EMPTY = { current: '', next: '', confirm: '' };

const PASSWORD_FIELDS: { key: keyof typeof EMPTY; label: string; placeholder: string }[] = [
  { key: 'current', label: 'Current password', placeholder: 'Enter current password' },
  { key: 'next', label: 'New password', placeholder: 'At least 12 characters' },
  { key: 'confirm', label: 'Confirm new password', placeholder: 'Confirm new password' },
];

export function PasswordForm({ changePassword }: Props) {
  const [fields, setFields] = useState(EMPTY);
  const [saving, setSaving] = useState(false);
  const [changed, setChanged] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const edit = (name: keyof typeof EMPTY, value: string) => {
    setFields((f) => ({ ...f, [name]: value }));
    setChanged(false);
  };

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    setError(null);
    if (fields.next !== fields.confirm) {
      setError('The two new passwords do not match.');
      return;
    }
    setSaving(true);
    try {
      await changePassword(fields.current, fields.next);
      setFields(EMPTY);
      setChanged(true);
    } catch (e) {
      setError(e instanceof Error && e.message !== '' ? e.message : 'Failed to change your password.');
    } finally {
      setSaving(false);
    }
  };

  const clear = () => {
    setFields(EMPTY);
    setChanged(false);
  };

  return (
    <WorkspacePanel
      title="Change password"
      className="ws-password-form"
      menu={{ name: 'Password options', actions: [{ label: 'Clear fields', run: clear }] }}
    >
      <form className="ws-form" onSubmit={(e) => void submit(e)}>
        {PASSWORD_FIELDS.map((field) => (
          <FormField
            key={field.key}
            label={field.label}
            id={field.key === 'current' ? FOCUS_ELEMENT_IDS['current-password'] : undefined}
            type="password"
            autoComplete={field.key === 'current' ? 'current-password' : 'new-password'}
            placeholder={field.placeholder}
            value={fields[field.key]}
            onChange={(e) => edit(field.key, e.target.value)}
          />
        ))}
        <FailureLine text={error} />
        <button type="submit" className="vt-button vt-button--primary" disabled={saving}>
          {saving ? 'Saving…' : changed ? 'Password changed ✓' : 'Change Password'}
        </button>
      </form>
    </WorkspacePanel>
  );
}
