// A labelled input of the workspace's forms: the words above, the box below.
import type { InputHTMLAttributes } from 'react';

export function FormField({ label, ...input }: { label: string } & InputHTMLAttributes<HTMLInputElement>) {
  return (
    <label className="ws-field">
      <span>{label}</span>
      <input className="vt-input" {...input} />
    </label>
  );
}
