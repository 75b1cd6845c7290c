// "Saved", "Reset" and the save button of an editor; both buttons only with
// unsaved changes and not while saving.
import { CheckIcon } from '../../core/views/icons';
import { RESET_LABEL, SAVED_MARK } from './policy-rules';
import type { PolicyEditor } from './use-policy-editor';

export function PolicyActions({ editor, saveLabel }: { editor: PolicyEditor; saveLabel: string }) {
  const enabled = editor.changed && !editor.saving;
  return (
    <div className="vt-mon-actions">
      {editor.saved && (
        <span className="vt-mon-actions__saved" role="status">
          <CheckIcon size={14} />
          {SAVED_MARK}
        </span>
      )}
      <button type="button" className="vt-button" disabled={!enabled} onClick={editor.reset}>
        {RESET_LABEL}
      </button>
      <button type="button" className="vt-button vt-button--primary" disabled={!enabled} onClick={editor.requestSave}>
        {saveLabel}
      </button>
    </div>
  );
}
