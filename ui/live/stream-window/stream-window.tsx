// The live session window: the face shown for a `view=stream` address. It checks
// the address and where it runs, then shows one workstation's live session.
import { useEffect, useMemo } from 'react';
import { HostNotice } from './host-notice';
import { LiveSession } from './live-session';
import { consoleAddress, readStreamAddress, webConsoleAddress } from './stream-address';
import { guardStreamTab, STREAM_TABS_CHANNEL, tabInstanceId } from './stream-tabs';
import type { StreamWindowServices } from './stream-window-services';
import { NO_VM_TEXT } from './window-rules';
import './stream-window.css';

/** Whether the window plays the live video itself (not inside the host, WebRTC at hand). */
export function playsLiveHere(services: StreamWindowServices): boolean {
  return !services.isInsideHost() && services.hasWebRtc();
}

/** The workstation whose live session this window shows, or null when it shows a notice. */
export function liveSessionVmId(services: StreamWindowServices): string | null {
  return playsLiveHere(services) ? readStreamAddress(services.address).vmId : null;
}

export function StreamWindow({ services }: { services: StreamWindowServices }) {
  const address = useMemo(() => readStreamAddress(services.address), [services]);
  const { vmId } = address;
  const playsHere = playsLiveHere(services);

  // The newest window for a workstation is the one that stays.
  useEffect(() => {
    if (vmId === null || !playsHere) return;
    const channel = services.tabChannel(STREAM_TABS_CHANNEL);
    if (channel === null) return;
    return guardStreamTab(channel, vmId, tabInstanceId(services.now(), services.random()), services.closeWindow);
  }, [services, vmId, playsHere]);

  if (vmId === null) {
    return (
      <div className="vt-stream vt-stream--notice">
        <p className="vt-stream__state vt-stream__state-title">{NO_VM_TEXT}</p>
      </div>
    );
  }
  if (!playsHere) {
    return (
      <HostNotice
        vmName={address.vmName}
        onOpenInBrowser={() =>
          services.openWindow(
            webConsoleAddress(services.address, services.webConsoleOrigin),
            '_blank',
            'noopener,noreferrer',
          )
        }
        onBack={() => services.navigate(consoleAddress(services.address))}
      />
    );
  }
  return <LiveSession address={{ ...address, vmId }} services={services} />;
}
