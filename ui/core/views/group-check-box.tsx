// A check box for a group of items (a page, a day): checked when all are selected,
// partly checked when some are.
import { useEffect, useRef } from 'react';

export type GroupCheckState = 'all' | 'some' | 'none';

interface Props {
  label: string;
  state: GroupCheckState;
  onToggle(): void;
  className: string;
}

export function GroupCheckBox({ label, state, onToggle, className }: Props) {
  const box = useRef<HTMLInputElement>(null);
  useEffect(() => {
    if (box.current) box.current.indeterminate = state === 'some';
  }, [state]);
  return (
    <input
      ref={box}
      type="checkbox"
      className={className}
      aria-label={label}
      checked={state === 'all'}
      aria-checked={state === 'some' ? 'mixed' : state === 'all'}
      onChange={onToggle}
    />
  );
}
