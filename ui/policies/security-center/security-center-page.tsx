// The console's Security Center page.
import { apiClient } from '../../core/api-client';
import type { ConsolePageProps } from '../../console/signed-in/console-page';
import { useConsole } from '../../console/signed-in/console-context';
import { browserImageUrls } from '../../media/screenshots/screenshot-services';
import { SecurityCenterView } from './security-center-view';

export default function SecurityCenterPage(_props: ConsolePageProps) {
  const { refreshWatchLists } = useConsole();
  return (
    <SecurityCenterView
      client={apiClient}
      imageUrls={browserImageUrls}
      now={() => new Date()}
      onChanged={refreshWatchLists}
    />
  );
}
