// The Screen Recordings page: the save panel stands at its top.
import type { ConsolePageProps } from '../../console/shell/console-page';
import { SavePanel } from '../save-panel/save-panel';

export default function RecordingsPage(_props: ConsolePageProps) {
  return <SavePanel />;
}
