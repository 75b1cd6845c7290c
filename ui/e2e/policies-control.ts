// The stand-in's side of the policies end-to-end tests: another administrator's change
// to a machine's policy, and an account's tab permission set through the accounts API.
import { accessToken } from './hub-control';
import { control, demoSettings, standInOrigin } from './stand-in';

export const policies = {
  /** Another administrator saves these switches of the machine's policy, which becomes its own. */
  async changeElsewhere(vmId: string, toggles: Record<string, boolean>): Promise<void> {
    await control('POST', `monitoring-policies/vm/${encodeURIComponent(vmId)}`, toggles);
  },
  /** Sets one tab permission of the administrator with this email, as the Administrators page does. */
  async setTab(email: string, tab: string, level: 'None' | 'ReadOnly' | 'ReadWrite'): Promise<void> {
    const account = demoSettings().administrators.find((a) => a.email === email) as { id?: string } | undefined;
    if (!account?.id) throw new Error(`no administrator ${email}`);
    const answer = await fetch(`${standInOrigin}/api/tab-permissions/administrator/${account.id}`, {
      method: 'PUT',
      headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${await accessToken()}` },
      body: JSON.stringify({ tab, level }),
    });
    if (!answer.ok) throw new Error(`tab permission: ${answer.status} ${await answer.text()}`);
  },
};
