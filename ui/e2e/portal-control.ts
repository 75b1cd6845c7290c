// The stand-in's test control of the employee portal: accounts made and decided
// without the console, the mail it sent, its clock, and what the next live view
// of a machine may do.
import { control, standInOrigin } from './stand-in';

export interface PortalMail {
  to: string;
  subject: string;
  text: string;
  /** The portal's own path with the token: "/employee?reset={token}". */
  link: string;
  resetToken: string;
  sentUtc: string;
}

export interface TicketPermissions {
  viewingSessionId: string;
  virtualMachineId: string;
  audioPermitted: boolean;
  remoteControlPermitted: boolean;
  twoWayChat: boolean;
  microphonePermitted: boolean;
  createdUtc: string;
}

export interface PortalAccount {
  id: string;
  email: string;
  displayName: string;
  status: string;
  mustChangePassword: boolean;
  virtualMachineId: string | null;
}

export const portal = {
  /** An active employee bound to the machine with `vmCode` (or to a free enrolled one); answers its id. */
  async addEmployee(fields: {
    email: string;
    displayName: string;
    password: string;
    vmCode?: string;
    temporary?: boolean;
  }): Promise<string> {
    return ((await (await control('POST', 'portal/employees', fields)).json()) as { id: string }).id;
  },
  /** The account of that address as the portal sees it, with the machine it is bound to (null when none). */
  async account(email: string): Promise<PortalAccount> {
    return (await (
      await control('GET', `portal/employees?email=${encodeURIComponent(email)}`)
    ).json()) as PortalAccount;
  },
  /** Approves the pending registration of that address (throws when there is none). */
  async approve(email: string): Promise<void> {
    await control('POST', 'portal/registrations/approve', { email });
  },
  /** Rejects the pending registration of that address (throws when there is none). */
  async reject(email: string): Promise<void> {
    await control('POST', 'portal/registrations/reject', { email });
  },
  async disable(email: string): Promise<void> {
    await control('POST', 'portal/employees/disable', { email });
  },
  /** The mail sent to that address, newest first. */
  async outbox(to: string): Promise<PortalMail[]> {
    return (await (await control('GET', `portal/outbox?to=${encodeURIComponent(to)}`)).json()) as PortalMail[];
  },
  /** The newest mail sent to that address; throws when none was sent. */
  async lastMail(to: string): Promise<PortalMail> {
    const [mail] = await portal.outbox(to);
    if (!mail) throw new Error(`no mail was sent to ${to}`);
    return mail;
  },
  /** Moves the portal's clock on (reset links expire after 60 minutes). */
  async advanceClock(minutes: number): Promise<void> {
    await control('POST', 'portal/clock', { advanceMinutes: minutes });
  },
  /** What the machine's latest stream ticket allows; null when none was issued since the reset. */
  async latestTicket(vmId: string): Promise<TicketPermissions | null> {
    const answer = await fetch(`${standInOrigin}/__test/portal/tickets/latest?vmId=${encodeURIComponent(vmId)}`);
    if (answer.status === 404) return null;
    if (!answer.ok) throw new Error(`test control GET portal/tickets/latest: ${answer.status} ${await answer.text()}`);
    return (await answer.json()) as TicketPermissions;
  },
};
