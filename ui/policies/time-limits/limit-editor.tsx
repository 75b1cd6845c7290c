// Opening, submitting and closing the time-limit form, the same in both views:
// a new limit or a change of one, sent as one busy action; the form closes only
// when the service accepted it.
import { useState } from 'react';
import { ADD_FAILED, SAVE_FAILED, type TimeLimitRequest, type TimeLimitRule } from './api';
import { LimitForm } from './limit-form';
import { NEW_LIMIT_DRAFT, displayName, draftOf } from './time-limit-rules';
import type { LimitList } from './use-limit-list';

/** Closed, a new limit, or the rule being changed as it was when editing began. */
type FormState = { open: false } | { open: true; rule: TimeLimitRule | null };

export interface LimitEditor {
  open: boolean;
  openNew(): void;
  openChange(rule: TimeLimitRule): void;
  close(): void;
  submit(request: TimeLimitRequest): Promise<void>;
  state: FormState;
}

export function useLimitEditor(
  list: LimitList<unknown>,
  add: (request: TimeLimitRequest) => Promise<unknown>,
  save: (rule: TimeLimitRule, request: TimeLimitRequest) => Promise<unknown>,
): LimitEditor {
  const [state, setState] = useState<FormState>({ open: false });
  const submit = async (request: TimeLimitRequest) => {
    if (!state.open) return;
    const rule = state.rule;
    const done = await list.run(
      'form',
      async () => {
        await (rule ? save(rule, request) : add(request));
      },
      rule ? SAVE_FAILED : ADD_FAILED,
    );
    if (done) setState({ open: false });
  };
  return {
    open: state.open,
    state,
    openNew: () => setState({ open: true, rule: null }),
    openChange: (rule) => setState({ open: true, rule }),
    close: () => setState({ open: false }),
    submit,
  };
}

interface Props {
  editor: LimitEditor;
  list: LimitList<unknown>;
  /** The title of the form for a new limit. */
  newTitle: string;
}

export function LimitEditorForm({ editor, list, newTitle }: Props) {
  if (!editor.state.open) return null;
  const rule = editor.state.rule;
  return (
    <LimitForm
      key={rule?.id ?? 'new'}
      title={rule ? `Change the limit on ${displayName(rule)}` : newTitle}
      submitLabel={rule ? 'Save' : 'Add limit'}
      initial={rule ? draftOf(rule) : NEW_LIMIT_DRAFT}
      busy={list.busy === 'form'}
      onSubmit={(request) => void editor.submit(request)}
      onInvalid={list.refuse}
      onCancel={editor.close}
    />
  );
}
