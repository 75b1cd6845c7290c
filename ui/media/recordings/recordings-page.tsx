// The Screen Recordings page: the save panel stands at its top.
import { useConsole } from '../../console/signed-in/console-context';
import { SavePanel } from '../save-panel/save-panel';

export default function RecordingsPage() {
  const { archiver, archiveHost } = useConsole();
  return <SavePanel archiver={archiver} host={archiveHost} />;
}
