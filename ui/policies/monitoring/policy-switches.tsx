// The five groups of switches, each row with its label, the SENSITIVE badge,
// the description and an on/off switch announced with the row's label.
import { useId } from 'react';
import { CAPABILITY_GROUPS, type Capability, type PolicyKey, type PolicyToggles } from './capabilities';
import './monitoring.css';

interface Props {
  toggles: PolicyToggles;
  disabled: boolean;
  /** The badge's hint, which differs between the page and the machine's tab. */
  sensitiveHint: string;
  onFlip(key: PolicyKey): void;
}

/** One switch row; the guard panel shows some of these switches again. */
export function SwitchRow({
  capability,
  on,
  disabled,
  sensitiveHint,
  onFlip,
}: {
  capability: Capability;
  on: boolean;
  disabled: boolean;
  sensitiveHint: string;
  onFlip(key: PolicyKey): void;
}) {
  const id = useId();
  return (
    <li className={`vt-mon-row${on ? ' vt-mon-row--on' : ''}`}>
      <div className="vt-mon-row__words">
        <span className="vt-mon-row__label" id={`${id}-label`}>
          {capability.label}
          {capability.sensitive && (
            <span className="vt-mon-badge" title={sensitiveHint}>
              SENSITIVE
            </span>
          )}
        </span>
        <span className="vt-mon-row__description" id={`${id}-description`}>
          {capability.description}
        </span>
      </div>
      <button
        type="button"
        role="switch"
        className="vt-mon-switch"
        aria-checked={on}
        aria-label={capability.label}
        aria-describedby={`${id}-description`}
        disabled={disabled}
        onClick={() => onFlip(capability.key)}
      >
        <span className="vt-mon-switch__knob" aria-hidden="true" />
      </button>
    </li>
  );
}

export function PolicySwitches({ toggles, disabled, sensitiveHint, onFlip }: Props) {
  return (
    <div className="vt-mon-groups">
      {CAPABILITY_GROUPS.map((group) => (
        <section key={group.title} className="vt-mon-group" aria-label={group.title}>
          <h3 className="vt-mon-group__title">{group.title}</h3>
          <ul className="vt-mon-group__rows">
            {group.capabilities.map((capability) => (
              <SwitchRow
                key={capability.key}
                capability={capability}
                on={toggles[capability.key]}
                disabled={disabled}
                sensitiveHint={sensitiveHint}
                onFlip={onFlip}
              />
            ))}
          </ul>
        </section>
      ))}
    </div>
  );
}
