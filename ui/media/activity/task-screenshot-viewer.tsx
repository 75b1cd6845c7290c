// A task screenshot in a dialog. The image arrives as bytes through the API
// client; its object URL lives exactly as long as the viewer.
import { useEffect, useState } from 'react';
import { CloseIcon } from '../../core/views/icons';
import { Modal } from '../../core/views/modal';

interface Props {
  title: string;
  image: Blob;
  onClose(): void;
}

export function TaskScreenshotViewer({ title, image, onClose }: Props) {
  const [url, setUrl] = useState<string | null>(null);
  useEffect(() => {
    const made = URL.createObjectURL(image);
    setUrl(made);
    return () => URL.revokeObjectURL(made);
  }, [image]);
  return (
    <Modal labelledBy="vt-task-shot-title" closable onDismiss={onClose} className="vt-task-shot">
      <header className="vt-task-shot__head">
        <h2 id="vt-task-shot-title" className="vt-task-shot__title">
          <bdi>{title}</bdi>
        </h2>
        <button type="button" className="vt-task-shot__close" aria-label="Close" onClick={onClose}>
          <CloseIcon />
        </button>
      </header>
      {url && <img className="vt-task-shot__image" src={url} alt={title} />}
    </Modal>
  );
}

/** The viewer's title: the task, else the application, else a plain name. */
export function viewerTitle(sample: { taskLabel: string | null; applicationName: string }): string {
  return sample.taskLabel || sample.applicationName || 'Task screenshot';
}
