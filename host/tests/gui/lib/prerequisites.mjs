// What a case needs besides the host (the stand-in's binary, root to mount a small disk)
// and what a missing need does. Run by hand, the case is skipped and says why; under
// `make test` (VT_REQUIRE_ALL=1) nothing may be skipped, so the case fails instead.
import assert from 'node:assert/strict';

export const requireAll = process.env.VT_REQUIRE_ALL === '1';

const hint = 'skipped; with VT_REQUIRE_ALL=1, as under make test, this fails';

// The `skip` option of a case: the reason while `missing` names one and skipping is
// allowed, else false (the case runs, and fails where the need is missing).
export function skipWhenMissing(missing) {
  if (!missing || requireAll) return false;
  process.stderr.write(`${missing}: ${hint}\n`);
  return `${missing} (${hint})`;
}

// Inside a running case: true after skipping it, for a need found missing only now.
export function skippedForMissing(t, missing) {
  if (!missing) return false;
  if (requireAll) assert.fail(missing);
  process.stderr.write(`${missing}: ${hint}\n`);
  t.skip(`${missing} (${hint})`);
  return true;
}
