// "Add Virtual Machine": three steps (employee, machine, review) that create a
// machine's record before its agent is installed.
import { useId, useRef, useState, type ReactNode, type Ref } from 'react';
import { CheckIcon, CloseIcon } from '../../core/views/icons';
import { Modal, DialogFailure } from '../../core/views/modal';
import { useRunState } from '../../core/views/run-state';
import { registerMachine, type Client } from './api';
import {
  DEPARTMENTS,
  hasErrors,
  INITIAL_VALUES,
  machineNamePlaceholder,
  OPERATING_SYSTEMS,
  reviewInitials,
  validateEmployeeStep,
  validateMachineStep,
  type FieldErrors,
  type RegistrationField,
  type RegistrationValues,
} from './rules';
import { Name } from '../../core/views/name';
import './registration.css';

export const REGISTER_VM_FAILED = 'Failed to register VM.';

const STEPS = ['Employee Info', 'VM Configuration', 'Review'] as const;

interface Props {
  onClose(): void;
  /** The machine now exists at the service. */
  onRegistered(): void;
  client?: Client;
}

type Step = 0 | 1 | 2;

export function RegistrationDialog({ onClose, onRegistered, client }: Props) {
  const id = useId();
  const [step, setStep] = useState<Step>(0);
  const [values, setValues] = useState<RegistrationValues>(INITIAL_VALUES);
  const [errors, setErrors] = useState<FieldErrors>({});
  const [done, setDone] = useState(false);
  const { running, failure, run } = useRunState(REGISTER_VM_FAILED);
  const firstField = useRef<HTMLInputElement>(null);

  const change = (field: RegistrationField, value: string) => {
    setValues((was) => ({ ...was, [field]: value }));
    setErrors((was) => {
      if (was[field] === undefined) return was;
      const next = { ...was };
      delete next[field];
      return next;
    });
  };

  const next = () => {
    const found = step === 0 ? validateEmployeeStep(values) : validateMachineStep(values);
    setErrors(found);
    if (!hasErrors(found)) setStep(step === 0 ? 1 : 2);
  };

  const submit = async () => {
    if (await run(() => registerMachine(values, client))) {
      setDone(true);
      onRegistered();
    }
  };

  const field = (
    name: RegistrationField,
    label: string,
    required: boolean,
    input: (props: FieldProps) => ReactNode,
    hint?: string,
  ) => {
    const inputId = `${id}-${name}`;
    const error = errors[name];
    const described = [hint ? `${inputId}-hint` : '', error ? `${inputId}-error` : ''].filter(Boolean).join(' ');
    return (
      <div className="vt-register__field">
        <label htmlFor={inputId}>
          {label}
          {required && (
            <span className="vt-required" aria-hidden="true">
              {' '}
              *
            </span>
          )}
        </label>
        {input({
          id: inputId,
          'aria-invalid': error ? true : undefined,
          'aria-describedby': described || undefined,
          'aria-required': required || undefined,
        })}
        {hint && (
          <p id={`${inputId}-hint`} className="vt-register__hint">
            {hint}
          </p>
        )}
        {error && (
          <p id={`${inputId}-error`} className="vt-register__error">
            {error}
          </p>
        )}
      </div>
    );
  };

  const text =
    (name: RegistrationField, placeholder: string, type = 'text', ref?: Ref<HTMLInputElement>) =>
    (props: FieldProps) => (
      <input
        {...props}
        ref={ref}
        className="vt-input"
        type={type}
        value={values[name]}
        placeholder={placeholder}
        autoComplete="off"
        onChange={(event) => change(name, event.target.value)}
      />
    );

  const select = (name: RegistrationField, options: readonly string[]) => (props: FieldProps) => (
    <select {...props} className="vt-input" value={values[name]} onChange={(event) => change(name, event.target.value)}>
      {options.map((option) => (
        <option key={option} value={option}>
          {option}
        </option>
      ))}
    </select>
  );

  let body: ReactNode;
  if (done) {
    body = (
      <div className="vt-register__done" role="status">
        <span className="vt-register__done-mark" aria-hidden="true">
          <CheckIcon size={28} />
        </span>
        <p className="vt-register__done-title">VM Added Successfully!</p>
        <p className="vt-register__done-text">
          <strong>
            <Name>{values.name}</Name>
          </strong>{' '}
          has been registered.
          <br />
          It will appear as <strong>Connecting</strong> until the agent comes online.
        </p>
      </div>
    );
  } else if (step === 0) {
    body = (
      <>
        {field('employeeName', 'FULL NAME', true, text('employeeName', 'Jordan Avery', 'text', firstField))}
        {field('email', 'WORK EMAIL', true, text('email', 'jordan.avery@company.com', 'email'))}
        {field('department', 'DEPARTMENT', false, select('department', DEPARTMENTS))}
      </>
    );
  } else if (step === 1) {
    body = (
      <>
        {field('name', 'VM NAME', true, text('name', machineNamePlaceholder(values.department)))}
        {field(
          'tailscaleAddress',
          'TAILSCALE IP',
          true,
          text('tailscaleAddress', '100.64.x.x'),
          'Tailscale VPN range: 100.64.0.0/10',
        )}
        {field('operatingSystem', 'OPERATING SYSTEM', false, select('operatingSystem', OPERATING_SYSTEMS))}
        {field('agentVersion', 'AGENT VERSION', false, text('agentVersion', ''))}
      </>
    );
  } else {
    body = (
      <>
        <h3 className="vt-register__section">REVIEW &amp; CONFIRM</h3>
        <div className="vt-register__person">
          <span className="vt-register__badge" aria-hidden="true">
            {reviewInitials(values.employeeName)}
          </span>
          <div>
            <p className="vt-register__person-name">{values.employeeName}</p>
            <p className="vt-register__person-meta">
              {values.email} · {values.department}
            </p>
          </div>
        </div>
        <dl className="vt-register__review">
          <ReviewRow label="VM Name" value={values.name} />
          <ReviewRow label="Tailscale IP" value={values.tailscaleAddress} />
          <ReviewRow label="Operating System" value={values.operatingSystem} />
          <ReviewRow label="Agent Version" value={values.agentVersion} />
          <ReviewRow label="Initial Status" value="Connecting (awaiting agent)" />
        </dl>
        <p className="vt-register__note">
          The VM will appear in <strong>Connecting</strong> status until the VarnelTeam agent establishes a secure
          Tailscale tunnel.
        </p>
      </>
    );
  }

  return (
    <Modal
      labelledBy={`${id}-title`}
      describedBy={`${id}-subtitle`}
      closable={!running}
      onDismiss={onClose}
      initialFocus={firstField}
      className="vt-register"
    >
      <div className="vt-register__header">
        <div>
          <h2 id={`${id}-title`} className="vt-dialog__title">
            Add Virtual Machine
          </h2>
          <p id={`${id}-subtitle`} className="vt-register__subtitle">
            Register a new employee VM to the network
          </p>
        </div>
        <button type="button" className="vt-register__close" aria-label="Close" disabled={running} onClick={onClose}>
          <CloseIcon size={16} />
        </button>
      </div>
      {!done && <StepIndicator current={step} />}
      <form
        className="vt-register__body"
        noValidate
        onSubmit={(event) => {
          event.preventDefault();
          if (step < 2) next();
          else void submit();
        }}
      >
        {body}
        {!done && <DialogFailure failure={failure} />}
        <div className="vt-dialog__buttons">
          {done ? (
            <button type="button" className="vt-button vt-button--primary" onClick={onClose}>
              Done
            </button>
          ) : (
            <>
              <button
                type="button"
                className="vt-button"
                disabled={running}
                onClick={() => {
                  if (step === 0) onClose();
                  else setStep((step - 1) as Step);
                }}
              >
                {step === 0 ? 'Cancel' : '← Back'}
              </button>
              <button type="submit" className="vt-button vt-button--primary" disabled={running}>
                {step < 2 ? 'Continue →' : running ? 'Adding VM…' : 'Add VM'}
              </button>
            </>
          )}
        </div>
      </form>
    </Modal>
  );
}

interface FieldProps {
  id: string;
  'aria-invalid'?: boolean;
  'aria-describedby'?: string;
  'aria-required'?: boolean;
}

function ReviewRow({ label, value }: { label: string; value: string }) {
  return (
    <div className="vt-register__row">
      <dt>{label}</dt>
      <dd>{value}</dd>
    </div>
  );
}

function StepIndicator({ current }: { current: Step }) {
  return (
    <ol className="vt-register__steps" aria-label="Steps">
      {STEPS.map((label, index) => {
        const state = index < current ? 'done' : index === current ? 'current' : 'later';
        return (
          <li
            key={label}
            className={`vt-register__step vt-register__step--${state}`}
            aria-current={state === 'current' ? 'step' : undefined}
          >
            <span className="vt-register__step-mark" aria-hidden="true">
              {state === 'done' ? <CheckIcon size={14} /> : index + 1}
            </span>
            <span className="vt-register__step-label">{label}</span>
            {index < STEPS.length - 1 && (
              <span
                className={`vt-register__connector${state === 'done' ? ' vt-register__connector--done' : ''}`}
                aria-hidden="true"
              />
            )}
          </li>
        );
      })}
    </ol>
  );
}
