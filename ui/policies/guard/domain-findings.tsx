// The findings of the website entry check under a list: malformed in red, look-alikes in amber.
import type { DomainCheck } from './domain-entry-check';

export function DomainFindings({ check }: { check: DomainCheck }) {
  if (check.malformed.length === 0 && check.lookAlikes.length === 0) return null;
  return (
    <ul className="vt-guard-findings">
      {check.malformed.map((f, i) => (
        <li key={`m${i}`} className="vt-guard-findings__bad">
          <code>{f.entry}</code> — {f.message}
        </li>
      ))}
      {check.lookAlikes.map((f, i) => (
        <li key={`l${i}`} className="vt-guard-findings__warn">
          <code>{f.entry}</code> — {f.message}
        </li>
      ))}
    </ul>
  );
}
