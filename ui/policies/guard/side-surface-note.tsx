// GitHub's side surfaces the account check cannot see into, with a button to block them.
import { EDITOR_DOMAIN, GIST_DOMAIN } from './filter-lists';

export function SideSurfaceNote({
  missing,
  disabled,
  onBlock,
}: {
  missing: string[];
  disabled?: boolean;
  onBlock: () => void;
}) {
  return (
    <div className="vt-guard-note">
      <p>
        {EDITOR_DOMAIN} (browser editor) and {GIST_DOMAIN} aren't covered by the account check — they don't show which
        GitHub account is signed in. Nothing blocks them automatically.
      </p>
      <button type="button" className="vt-button vt-guard-add" disabled={disabled} onClick={onBlock}>
        {'+ Block ' + missing.join(' & ')}
      </button>
    </div>
  );
}
