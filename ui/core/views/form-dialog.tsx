// A dialog of text fields: prefilled, required marks, values trimmed before
// they are submitted, failures shown inside while it stays open.
import { useId, useState, type FormEvent } from 'react';
import { Modal, DialogFailure } from './modal';
import { useRunState } from './run-state';

export const CHANGE_NOT_SAVED = 'The change did not save.';

export interface FormField {
  name: string;
  label: string;
  placeholder?: string;
  required?: boolean;
  multiline?: boolean;
}

export type FormValues = Record<string, string>;

interface Props {
  title: string;
  fields: readonly FormField[];
  initialValues?: Readonly<FormValues>;
  confirmLabel: string;
  busyLabel: string;
  /** Receives every field, trimmed; a rejection's message is shown inside the dialog. */
  onSubmit(values: FormValues): Promise<void>;
  /** Cancel, Escape, a press beside it, or a finished submit. */
  onClose(): void;
}

export function trimmedValues(fields: readonly FormField[], values: Readonly<FormValues>): FormValues {
  const result: FormValues = {};
  for (const field of fields) result[field.name] = (values[field.name] ?? '').trim();
  return result;
}

export function requiredFilled(fields: readonly FormField[], values: Readonly<FormValues>): boolean {
  return fields.every((field) => !field.required || (values[field.name] ?? '').trim() !== '');
}

export function FormDialog({ title, fields, initialValues = {}, confirmLabel, busyLabel, onSubmit, onClose }: Props) {
  const id = useId();
  const [values, setValues] = useState<FormValues>(() => {
    const start: FormValues = {};
    for (const field of fields) start[field.name] = initialValues[field.name] ?? '';
    return start;
  });
  const { running, failure, run } = useRunState(CHANGE_NOT_SAVED);
  const ready = requiredFilled(fields, values);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (!ready || running) return;
    const trimmed = trimmedValues(fields, values);
    if (await run(() => onSubmit(trimmed))) onClose();
  };

  return (
    <Modal labelledBy={`${id}-title`} closable={!running} onDismiss={onClose} className="vt-dialog">
      <form onSubmit={(event) => void submit(event)} noValidate>
        <h2 id={`${id}-title`} className="vt-dialog__title">
          {title}
        </h2>
        {fields.map((field) => {
          const fieldId = `${id}-${field.name}`;
          const common = {
            id: fieldId,
            name: field.name,
            className: 'vt-input',
            placeholder: field.placeholder,
            value: values[field.name] ?? '',
            required: field.required,
            'aria-required': field.required || undefined,
            disabled: running,
            onChange: (event: { target: { value: string } }) =>
              setValues((old) => ({ ...old, [field.name]: event.target.value })),
          };
          return (
            <div key={field.name} className="vt-dialog__field">
              <label htmlFor={fieldId}>
                {field.label}
                {field.required && (
                  <span className="vt-required" aria-hidden="true">
                    {' '}
                    *
                  </span>
                )}
              </label>
              {field.multiline ? <textarea rows={4} {...common} /> : <input type="text" {...common} />}
            </div>
          );
        })}
        <DialogFailure failure={failure} />
        <div className="vt-dialog__buttons">
          <button type="button" className="vt-button" disabled={running} onClick={onClose}>
            Cancel
          </button>
          <button type="submit" className="vt-button vt-button--primary" disabled={!ready || running}>
            {running ? busyLabel : confirmLabel}
          </button>
        </div>
      </form>
    </Modal>
  );
}
