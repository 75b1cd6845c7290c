// "Change password": the current one and the new one twice; the service judges its strength.
import { useState, type FormEvent } from 'react';
import type { EmployeeProfile } from '../../employee-session/employee-profile';
import { FormField } from '../frame/form-field';
import { FOCUS_ELEMENT_IDS } from '../frame/workspace-tabs';
import { WorkspacePanel } from '../frame/workspace-panel';

interface Props {
  changePassword(currentPassword: string, newPassword: string): Promise<EmployeeProfile>;
}

const EMPTY = { current: '', next: '', confirm: '' };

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
        <FormField
          label="Current password"
          id={FOCUS_ELEMENT_IDS['current-password']}
          type="password"
          autoComplete="current-password"
          placeholder="Enter current password"
          value={fields.current}
          onChange={(e) => edit('current', e.target.value)}
        />
        <FormField
          label="New password"
          type="password"
          autoComplete="new-password"
          placeholder="At least 12 characters"
          value={fields.next}
          onChange={(e) => edit('next', e.target.value)}
        />
        <FormField
          label="Confirm new password"
          type="password"
          autoComplete="new-password"
          placeholder="Confirm new password"
          value={fields.confirm}
          onChange={(e) => edit('confirm', e.target.value)}
        />
        {error !== null && (
          <p className="vt-failure-line" role="alert">
            {error}
          </p>
        )}
        <button type="submit" className="vt-button vt-button--primary" disabled={saving}>
          {saving ? 'Saving…' : changed ? 'Password changed ✓' : 'Change Password'}
        </button>
      </form>
    </WorkspacePanel>
  );
}
