// The form that adds or changes a time limit. It checks the fields in the stated
// order before anything is sent; the first failure goes to the owner's error line.
import { useId, useState, type FormEvent } from 'react';
import type { LimitKind, LimitRepeat, TimeLimitRequest } from './api';
import { QUICK_PICKS, TARGET_PLACEHOLDER, checkDraft, formHint, type LimitDraft } from './time-limit-rules';

interface Props {
  title: string;
  initial: LimitDraft;
  /** "Add limit" for a new rule, "Save" when changing one. */
  submitLabel: string;
  busy: boolean;
  onSubmit(request: TimeLimitRequest): void;
  onInvalid(message: string): void;
  onCancel(): void;
}

export function LimitForm({ title, initial, submitLabel, busy, onSubmit, onInvalid, onCancel }: Props) {
  const [draft, setDraft] = useState<LimitDraft>(initial);
  const titleId = useId();
  const minutesId = useId();
  const repeatId = useId();
  const hintId = useId();
  const change = (part: Partial<LimitDraft>) => setDraft((was) => ({ ...was, ...part }));

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (busy) return;
    const checked = checkDraft(draft);
    if (checked.ok) onSubmit(checked.request);
    else onInvalid(checked.message);
  };

  return (
    <form className="vt-limit-form" aria-labelledby={titleId} aria-describedby={hintId} noValidate onSubmit={submit}>
      <h4 id={titleId} className="vt-limit-form__title">
        {title}
      </h4>
      <div className="vt-limit-form__row">
        <select
          className="vt-input vt-limit-form__kind"
          aria-label="Website or app"
          value={draft.kind}
          onChange={(event) => change({ kind: event.target.value as LimitKind, target: '', label: '' })}
        >
          <option value="Website">Website</option>
          <option value="App">App</option>
        </select>
        <input
          className="vt-input"
          type="text"
          aria-label={draft.kind === 'Website' ? 'Website' : 'App'}
          placeholder={TARGET_PLACEHOLDER[draft.kind]}
          value={draft.target}
          onChange={(event) => change({ target: event.target.value })}
        />
      </div>
      <div className="vt-limit-form__picks" role="group" aria-label="Quick picks">
        {QUICK_PICKS[draft.kind].map((pick) => (
          <button
            key={pick.target}
            type="button"
            className={`vt-limit-form__pick${pick.target === draft.target ? ' vt-limit-form__pick--chosen' : ''}`}
            aria-pressed={pick.target === draft.target}
            onClick={() => change({ target: pick.target, label: pick.label })}
          >
            {pick.label}
          </button>
        ))}
      </div>
      <div className="vt-limit-form__row">
        <span className="vt-limit-form__pair">
          <label className="vt-limit-form__label" htmlFor={minutesId}>
            Minutes allowed
          </label>
          <input
            id={minutesId}
            className="vt-input vt-limit-form__minutes"
            type="number"
            inputMode="numeric"
            min={1}
            step={1}
            value={draft.minutes}
            onChange={(event) => change({ minutes: event.target.value })}
          />
          <span className="vt-limit-form__unit">minutes</span>
        </span>
        <span className="vt-limit-form__pair">
          <label className="vt-limit-form__label" htmlFor={repeatId}>
            How often
          </label>
          <select
            id={repeatId}
            className="vt-input vt-limit-form__repeat"
            value={draft.repeat}
            onChange={(event) => change({ repeat: event.target.value as LimitRepeat })}
          >
            <option value="Daily">every day</option>
            <option value="Once">one time</option>
          </select>
        </span>
      </div>
      <p id={hintId} className="vt-limit-form__hint">
        {formHint(draft.repeat)}
      </p>
      <div className="vt-limit-form__buttons">
        <button type="button" className="vt-button" disabled={busy} onClick={onCancel}>
          Cancel
        </button>
        <button type="submit" className="vt-button vt-button--primary" aria-busy={busy || undefined} disabled={busy}>
          {busy && <span className="vt-spinner" aria-hidden="true" />}
          {submitLabel}
        </button>
      </div>
    </form>
  );
}
