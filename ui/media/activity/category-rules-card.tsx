// "What counts as productive": the categorisation rules, with an add row and
// delete buttons for the roles that may change them. Every change reloads the
// analytics above.
import { useEffect, useState } from 'react';
import { roleSoftVar } from '../../core/colour-roles';
import { errorMessage } from '../../core/api-error';
import {
  CREATE_RULE_FAILED,
  DELETE_RULE_FAILED,
  RULES_FAILED,
  createRule,
  deleteRule,
  fetchRules,
  type CategoryRule,
  type Client,
  type RuleCategory,
  type RuleField,
} from './api';
import { CATEGORY_COLOURS, categoryInk } from './categories';
import { FailureLine } from '../../core/views/failure-line';
import { RULE_CATEGORIES, RULE_FIELDS, fieldLabel, fieldPlaceholder, patternProblem, priorityOf } from './rule-form';

interface Props {
  client: Client;
  canChange: boolean;
  onRulesChanged(): void;
}

type RulesLoad = { kind: 'loading' } | { kind: 'failed'; message: string } | { kind: 'loaded'; rules: CategoryRule[] };

export function CategoryChip({ category, label }: { category: CategoryRule['category'] | 'Unknown'; label?: string }) {
  const colour = CATEGORY_COLOURS[category];
  return (
    <span className="vt-category-chip" style={{ color: categoryInk(category), background: roleSoftVar(colour) }}>
      {label ?? category}
    </span>
  );
}

export function CategoryRulesCard({ client, canChange, onRulesChanged }: Props) {
  const [load, setLoad] = useState<RulesLoad>({ kind: 'loading' });
  const [field, setField] = useState<RuleField>('Application');
  const [pattern, setPattern] = useState('');
  const [category, setCategory] = useState<RuleCategory>('Productive');
  const [priority, setPriority] = useState('0');
  const [running, setRunning] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);

  const reload = async (signal?: AbortSignal) => {
    try {
      const rules = await fetchRules(client, signal);
      if (!signal?.aborted) setLoad({ kind: 'loaded', rules });
    } catch (error) {
      if (!signal?.aborted) setLoad({ kind: 'failed', message: errorMessage(error, RULES_FAILED) });
    }
  };

  useEffect(() => {
    const controller = new AbortController();
    void reload(controller.signal);
    return () => controller.abort();
  }, [client]);

  const change = async (action: () => Promise<unknown>, fallback: string, after?: () => void) => {
    setRunning(true);
    setFailure(null);
    try {
      await action();
      after?.();
      await reload();
      onRulesChanged();
    } catch (error) {
      setFailure(errorMessage(error, fallback));
    } finally {
      setRunning(false);
    }
  };

  const add = () => {
    if (running) return;
    const problem = patternProblem(pattern);
    if (problem) {
      setFailure(problem);
      return;
    }
    void change(
      () => createRule({ field, pattern: pattern.trim(), category, priority: priorityOf(priority) }, client),
      CREATE_RULE_FAILED,
      () => setPattern(''),
    );
  };

  const rules = load.kind === 'loaded' ? load.rules : [];
  return (
    <section className="vt-analytics-card vt-glass vt-rules" aria-labelledby="vt-rules-title">
      <header className="vt-analytics-card__head">
        <h3 id="vt-rules-title" className="vt-analytics-card__title">
          What counts as productive
        </h3>
      </header>
      <p className="vt-rules__explain">
        Rules are matched as case-insensitive text against one field. The lowest priority number wins; at equal priority
        the longer, more specific pattern wins. Anything no rule covers stays uncategorised. Changing a rule re-colours
        past activity too — the split above is calculated from these rules, not stamped onto each sample when it was
        recorded.
      </p>
      {canChange && (
        <div className="vt-rules__add">
          <label className="vt-rules__control">
            <span>Field</span>
            <select className="vt-input" value={field} onChange={(e) => setField(e.target.value as RuleField)}>
              {RULE_FIELDS.map((f) => (
                <option key={f.field} value={f.field}>
                  {f.label}
                </option>
              ))}
            </select>
          </label>
          <label className="vt-rules__control vt-rules__control--wide">
            <span>Pattern</span>
            <input
              className="vt-input"
              value={pattern}
              placeholder={fieldPlaceholder(field)}
              onChange={(e) => setPattern(e.target.value)}
              onKeyDown={(e) => {
                if (e.key === 'Enter') add();
              }}
            />
          </label>
          <label className="vt-rules__control">
            <span>Category</span>
            <select className="vt-input" value={category} onChange={(e) => setCategory(e.target.value as RuleCategory)}>
              {RULE_CATEGORIES.map((c) => (
                <option key={c} value={c}>
                  {c}
                </option>
              ))}
            </select>
          </label>
          <label className="vt-rules__control vt-rules__control--narrow">
            <span>Priority</span>
            <input className="vt-input" type="number" value={priority} onChange={(e) => setPriority(e.target.value)} />
          </label>
          <button
            type="button"
            className="vt-button vt-button--primary"
            disabled={running || patternProblem(pattern) !== null}
            onClick={add}
          >
            Add rule
          </button>
        </div>
      )}
      {failure && <FailureLine text={failure} />}
      {load.kind === 'loading' && <p className="vt-rules__note">Loading…</p>}
      {load.kind === 'failed' && <FailureLine text={load.message} />}
      {load.kind === 'loaded' && rules.length === 0 && (
        <p className="vt-rules__note">
          {'No rules yet, so every recorded application shows as uncategorised. '}
          {canChange
            ? 'Add one above and the split at the top of this page fills in.'
            : 'An administrator can add rules here, and the split at the top of this page will fill in.'}
        </p>
      )}
      {rules.length > 0 && (
        <ul className="vt-rules__list" aria-busy={running || undefined}>
          {rules.map((r) => (
            <li key={r.id} className="vt-rules__row">
              <span className="vt-rules__field">{fieldLabel(r.field)}</span>
              <code className="vt-rules__pattern">{r.pattern}</code>
              <CategoryChip category={r.category} />
              <span className="vt-rules__priority">{`priority ${r.priority}`}</span>
              {canChange && (
                <button
                  type="button"
                  className="vt-button vt-rules__delete"
                  aria-label={`Delete rule ${r.pattern}`}
                  disabled={running}
                  onClick={() => void change(() => deleteRule(r.id, client), DELETE_RULE_FAILED)}
                >
                  Delete
                </button>
              )}
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
