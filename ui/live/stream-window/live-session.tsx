// The live session window's picture, overlays and controls for one workstation:
// it holds one viewing session, builds the live view for each ticket and ends
// the session when the window goes.
import {
  useCallback,
  useEffect,
  useMemo,
  useReducer,
  useRef,
  useState,
  useSyncExternalStore,
  type PointerEvent as ReactPointerEvent,
} from 'react';
import { captureLabel } from '../../console/workstations/workstation';
import { Name } from '../../core/views/name';
import { CloseIcon } from '../../core/views/icons';
import { QUALITY_MODES } from '../viewing/viewing-types';
import type { AppliedQuality, LiveViewHandle, QualityMode } from '../viewing/viewing-types';
import { ChatPanel, OWN_KEYS_ATTRIBUTE } from './chat-panel';
import { ChoiceMenu } from './choice-menu';
import { HintedButton } from './hinted-button';
import { pictureStream } from './picture-stream';
import { PictureState } from './picture-state';
import { picturePoint, type FitMode, type PicturePoint } from './pointer-position';
import { createRemoteInput, type RemoteInput } from './remote-input';
import { consoleAddress, windowTitle, type StreamAddress } from './stream-address';
import type { StreamWindowServices } from './stream-window-services';
import { TechnicalOverlay } from './technical-overlay';
import { VoiceCall } from './voice-call';
import { useBarClearance } from './use-bar-clearance';
import { useChat } from './use-chat';
import { useVoiceCall } from './use-voice-call';
import { useWorkstationFacts } from './use-workstation-facts';
import { useStreamStatistics } from '../viewing/use-stream-statistics';
import {
  ALL_DISPLAYS,
  alertText,
  controlHint,
  displayMenuText,
  MICROPHONE_UNAVAILABLE,
  NOT_STREAMING_YET,
  pictureArea,
  SESSION_ENDED_DETAIL,
  SESSION_ENDED_TITLE,
  QUALITY_FAILED,
  qualityButtonText,
  SESSION_STOPPED,
  sessionBadges,
  sourceResolutionText,
  talkLook,
} from './window-rules';

export const DURATION_INTERVAL_MS = 1000;
export const CONTROLS_HIDE_MS = 4000;
export const EXIT_OVERLAY_MS = 300;

const UNMUTE_HINT =
  "Audio is muted — the browser blocked autoplay with sound. Click to turn on listen (this machine's system audio).";

/** Playback that may be refused, as a promise whatever the platform returns. */
function play(video: HTMLVideoElement): Promise<void> {
  return Promise.resolve().then(() => video.play());
}

function failureText(error: unknown): string {
  return error instanceof Error && error.message !== '' ? error.message : QUALITY_FAILED;
}

/** Keys typed into the window's own fields (the chat) stay there, even while in control. */
function keptByWindow(target: EventTarget | null): boolean {
  return target instanceof Element && target.closest(`[${OWN_KEYS_ATTRIBUTE}]`) !== null;
}

function closeLiveView(handle: LiveViewHandle): void {
  handle.talk?.stop();
  handle.signaling.stop().catch(() => undefined);
  handle.pc.close();
}

interface Props {
  address: StreamAddress & { vmId: string };
  services: StreamWindowServices;
}

export function LiveSession({ address, services }: Props) {
  const { vmId, vmName, employee } = address;
  const controller = useMemo(() => services.createController(vmId), [services, vmId]);
  const snapshot = useSyncExternalStore(controller.subscribe, controller.getSnapshot);
  const [media, dispatchMedia] = useReducer(services.nextMediaState, 'idle');
  const [endedByService, setEndedByService] = useState(false);
  const facts = useWorkstationFacts(vmId, services.loadWorkstations);

  const [qualityLabel, setQualityLabel] = useState<QualityMode>('Balanced');
  const [applied, setApplied] = useState<AppliedQuality | null>(null);
  const [qualityError, setQualityError] = useState<string | null>(null);
  const [menu, setMenu] = useState<'quality' | 'displays' | null>(null);
  const [selectedDisplay, setSelectedDisplay] = useState<string | null>(null);
  const [fit, setFit] = useState<FitMode>('fit');
  const [live, setLive] = useState<LiveViewHandle | null>(null);
  const [channelOpen, setChannelOpen] = useState(false);
  const [controlActive, setControlActive] = useState(false);
  const [talkAvailable, setTalkAvailable] = useState(false);
  const [talking, setTalking] = useState(false);
  const [opening, setOpening] = useState(false);
  const [micError, setMicError] = useState<string | null>(null);
  const [audioBlocked, setAudioBlocked] = useState(false);
  const [overlayShown, setOverlayShown] = useState(true);
  const [barShown, setBarShown] = useState(true);
  const [fullScreen, setFullScreen] = useState(() => services.fullScreen.isActive());
  const [stopped, setStopped] = useState(false);
  const [elapsed, setElapsed] = useState(0);

  const openedAt = useRef(services.now());
  const ended = useRef(false);
  const exiting = useRef(false);
  const restorePending = useRef(false);
  const talkAttempt = useRef(0);
  const input = useRef<RemoteInput>(createRemoteInput(null));
  const liveRef = useRef<LiveViewHandle | null>(null);
  const video = useRef<HTMLVideoElement>(null);
  // The stream the picture plays for the current live view.
  const shown = useRef<MediaStream | null>(null);
  const picture = useRef<HTMLDivElement>(null);
  const stage = useRef<HTMLDivElement>(null);
  const bar = useRef<HTMLDivElement>(null);
  useBarClearance(stage, bar);
  const qualityRef = useRef<QualityMode>(qualityLabel);
  qualityRef.current = qualityLabel;
  const selectedRef = useRef<string | null>(selectedDisplay);
  selectedRef.current = selectedDisplay;

  const { ticket, state } = snapshot;
  const authorized = state === 'authorized';
  const connected = media === 'connected';
  const remotePermitted = ticket?.remoteControlPermitted === true;
  const audioPermitted = ticket?.audioPermitted === true;

  const link = { signalling: live?.signaling ?? null, sessionId: ticket?.viewingSessionId ?? null };
  const ids = useMemo(
    () => ({
      randomUUID: typeof crypto.randomUUID === 'function' ? () => crypto.randomUUID() : undefined,
      now: services.now,
      random: services.random,
    }),
    [services],
  );
  const chat = useChat(link, ids);
  const voice = useVoiceCall(link);
  const { receive: receiveChat, reset: resetChat } = chat;
  const { events: callEvents, reset: resetCall } = voice;

  // Start: the title, the first ticket at the service's own choice of display and quality.
  useEffect(() => {
    services.setTitle(windowTitle(vmName));
    void controller.requestTicket(null, null);
  }, [services, controller, vmName]);

  // Leaving: a page that goes away ends its session with a request that outlives it.
  useEffect(() => {
    const leave = () => {
      if (ended.current) return;
      ended.current = true;
      controller.stopOnUnload('Closed');
    };
    window.addEventListener('pagehide', leave);
    window.addEventListener('beforeunload', leave);
    return () => {
      window.removeEventListener('pagehide', leave);
      window.removeEventListener('beforeunload', leave);
      if (!ended.current) {
        ended.current = true;
        void controller.stop('Closed');
      }
    };
  }, [controller]);

  useEffect(() => {
    if (ticket?.appliedQuality) {
      setApplied(ticket.appliedQuality);
      setQualityLabel(ticket.appliedQuality.profile);
    }
  }, [ticket]);

  const attach = useCallback((stream: MediaStream, withSound: boolean) => {
    const surface = video.current;
    if (!surface) return;
    const source = pictureStream(shown.current, stream);
    shown.current = source;
    if (surface.srcObject !== source) surface.srcObject = source;
    surface.muted = !withSound;
    const playing = play(surface);
    if (!withSound) {
      playing.catch(() => undefined);
      return;
    }
    playing.then(
      () => setAudioBlocked(false),
      () => {
        // Autoplay with sound refused: play muted and offer the unmute button.
        surface.muted = true;
        play(surface).catch(() => undefined);
        setAudioBlocked(true);
      },
    );
  }, []);

  // The live view of the current ticket; a new ticket tears it down and builds another.
  useEffect(() => {
    if (!authorized || ticket === null) return;
    let cancelled = false;
    let handle: LiveViewHandle | null = null;
    let detachChannel = () => undefined as void;
    // A new session is not ended yet, unless the administrator is leaving.
    if (!exiting.current) ended.current = false;
    setEndedByService(false);
    dispatchMedia('wanted');
    services
      .openLiveView(
        ticket,
        {
          onStream: (stream) => {
            if (cancelled) return;
            attach(stream, ticket.audioPermitted);
            dispatchMedia('stream');
            if (restorePending.current) {
              restorePending.current = false;
              controller.logEvent('ConnectionRestored', null);
            }
          },
          onConnectionLost: () => {
            if (!cancelled) dispatchMedia('connectionLost');
          },
          onSessionEnded: () => {
            if (cancelled) return;
            ended.current = true;
            setEndedByService(true);
            dispatchMedia('sessionEnded');
          },
          onReconnectFailed: () => {
            if (!cancelled) dispatchMedia('reconnectFailed');
          },
          onChatMessage: (text) => {
            if (!cancelled) receiveChat(text);
          },
          onMicCallAccepted: () => {
            if (!cancelled) callEvents.onMicCallAccepted();
          },
          onMicCallDeclined: () => {
            if (!cancelled) callEvents.onMicCallDeclined();
          },
          onMicCallEnded: () => {
            if (!cancelled) callEvents.onMicCallEnded();
          },
          onMicCallMuteChanged: (muted) => {
            if (!cancelled) callEvents.onMicCallMuteChanged(muted);
          },
        },
        () => cancelled,
        { enableTalk: ticket.audioPermitted },
      )
      .then(
        (opened) => {
          if (opened === null) return;
          if (cancelled) {
            closeLiveView(opened);
            return;
          }
          handle = opened;
          liveRef.current = opened;
          input.current = createRemoteInput(opened.inputChannel);
          const channel = opened.inputChannel;
          if (channel) {
            const open = () => setChannelOpen(true);
            const shut = () => setChannelOpen(false);
            channel.addEventListener('open', open);
            channel.addEventListener('close', shut);
            channel.addEventListener('error', shut);
            detachChannel = () => {
              channel.removeEventListener('open', open);
              channel.removeEventListener('close', shut);
              channel.removeEventListener('error', shut);
            };
            setChannelOpen(channel.readyState === 'open');
          } else {
            setChannelOpen(false);
          }
          setTalkAvailable(opened.talk !== null);
          setLive(opened);
        },
        () => {
          if (!cancelled) dispatchMedia('negotiationFailed');
        },
      );
    return () => {
      cancelled = true;
      // Let go of anything held while the channel can still carry the releases.
      input.current.releaseHeld();
      input.current = createRemoteInput(null);
      detachChannel();
      if (handle) closeLiveView(handle);
      liveRef.current = null;
      shown.current = null;
      talkAttempt.current += 1;
      setLive(null);
      setChannelOpen(false);
      setTalkAvailable(false);
      setTalking(false);
      setOpening(false);
      setMicError(null);
      // Chat history and the call belong to this view; the stopped connection ends them at the service.
      resetChat();
      resetCall();
      dispatchMedia('tornDown');
    };
  }, [authorized, ticket, services, controller, attach, receiveChat, resetChat, callEvents, resetCall]);

  // Control ends by itself when the stream, the permission or the channel goes.
  useEffect(() => {
    if (controlActive && (!connected || !remotePermitted || !channelOpen)) {
      input.current.releaseHeld();
      setControlActive(false);
    }
  }, [controlActive, connected, remotePermitted, channelOpen]);

  // A microphone is never left open once the stream is gone.
  useEffect(() => {
    if (connected || (!talking && !opening)) return;
    talkAttempt.current += 1;
    liveRef.current?.talk?.stop();
    setTalking(false);
    setOpening(false);
  }, [connected, talking, opening]);

  const pointAt = useCallback(
    (clientX: number, clientY: number): PicturePoint => {
      const surface = video.current;
      if (!surface) return { x: 0, y: 0 };
      const rect = surface.getBoundingClientRect();
      return picturePoint(clientX, clientY, rect, { width: surface.videoWidth, height: surface.videoHeight }, fit);
    },
    [fit],
  );

  const releaseControl = useCallback(() => {
    input.current.releaseHeld();
    setControlActive(false);
  }, []);

  // While in control every key goes to the workstation; Escape hands control back.
  useEffect(() => {
    if (!controlActive) return;
    const keyDown = (event: KeyboardEvent) => {
      if (keptByWindow(event.target)) return;
      event.preventDefault();
      if (event.key === 'Escape') {
        releaseControl();
        return;
      }
      input.current.keyDown(event.key);
    };
    const keyUp = (event: KeyboardEvent) => {
      if (keptByWindow(event.target)) return;
      event.preventDefault();
      if (event.key !== 'Escape') input.current.keyUp(event.key);
    };
    // A button let go outside the picture would otherwise stay down on the workstation.
    const pointerUp = (event: PointerEvent) => {
      if (input.current.isHeld(event.button)) input.current.up(pointAt(event.clientX, event.clientY), event.button);
    };
    // Keys let go while the window is away never reach it.
    const away = () => input.current.releaseHeld();
    const visibility = () => {
      if (document.visibilityState === 'hidden') away();
    };
    const surface = picture.current;
    const wheel = (event: WheelEvent) => {
      event.preventDefault();
      input.current.wheel(event.deltaX, event.deltaY);
    };
    window.addEventListener('keydown', keyDown, true);
    window.addEventListener('keyup', keyUp, true);
    window.addEventListener('pointerup', pointerUp);
    window.addEventListener('blur', away);
    document.addEventListener('visibilitychange', visibility);
    surface?.addEventListener('wheel', wheel, { passive: false });
    return () => {
      window.removeEventListener('keydown', keyDown, true);
      window.removeEventListener('keyup', keyUp, true);
      window.removeEventListener('pointerup', pointerUp);
      window.removeEventListener('blur', away);
      document.removeEventListener('visibilitychange', visibility);
      surface?.removeEventListener('wheel', wheel);
    };
  }, [controlActive, pointAt, releaseControl]);

  // Statistics and the frozen-feed test, once a second while the picture plays.
  const { statistics, stalled } = useStreamStatistics(live?.pc ?? null, connected, services.now, services);

  // The duration counts from the window's opening, not the current session's.
  useEffect(() => {
    if (!authorized) return;
    const tick = () => setElapsed(Math.floor((services.now() - openedAt.current) / 1000));
    tick();
    const timer = setInterval(tick, DURATION_INTERVAL_MS);
    return () => clearInterval(timer);
  }, [authorized, services]);

  // The controls bar shows while the pointer moves and fades after a quiet spell.
  const hideTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const revealBar = useCallback(() => {
    setBarShown(true);
    if (hideTimer.current !== null) clearTimeout(hideTimer.current);
    hideTimer.current = setTimeout(() => setBarShown(false), CONTROLS_HIDE_MS);
  }, []);
  useEffect(() => {
    revealBar();
    window.addEventListener('pointermove', revealBar);
    return () => {
      window.removeEventListener('pointermove', revealBar);
      if (hideTimer.current !== null) clearTimeout(hideTimer.current);
    };
  }, [revealBar]);

  useEffect(() => services.fullScreen.onChange(() => setFullScreen(services.fullScreen.isActive())), [services]);

  const exitTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(
    () => () => {
      if (exitTimer.current !== null) clearTimeout(exitTimer.current);
    },
    [],
  );

  const requestTicket = (displayId: string | null) => {
    void controller.requestTicket(displayId, qualityRef.current);
  };

  const chooseQuality = (mode: QualityMode) => {
    setMenu(null);
    if (ticket === null) {
      setQualityError(NOT_STREAMING_YET);
      return;
    }
    services.changeQuality(ticket.viewingSessionId, mode).then(
      (answer) => {
        setQualityLabel(answer.profile);
        setApplied(answer);
        setQualityError(null);
      },
      (error: unknown) => setQualityError(failureText(error)),
    );
  };

  const chooseDisplay = (displayId: string) => {
    const display = facts.displays.find((candidate) => candidate.id === displayId);
    setMenu(null);
    if (!display) return;
    // Logged against the session being replaced, before the new ticket takes its place.
    controller.logEvent('DisplayChanged', {
      displayId: display.id,
      displayIndex: display.displayIndex,
      friendlyName: display.friendlyName,
    });
    setSelectedDisplay(display.id);
    requestTicket(display.id);
  };

  const reconnect = () => {
    controller.logEvent('ConnectionLost', { reason: 'manual reconnect' });
    restorePending.current = true;
    requestTicket(selectedRef.current);
  };

  const toggleFullScreen = () => {
    if (services.fullScreen.isActive()) {
      services.fullScreen.exit().catch(() => undefined);
      controller.logEvent('FullScreenExited', null);
    } else {
      services.fullScreen.enter().catch(() => undefined);
      controller.logEvent('FullScreenEntered', null);
    }
  };

  const pressTalk = () => {
    const talk = live?.talk;
    if (!talk) return;
    if (talking || opening) {
      talkAttempt.current += 1;
      talk.stop();
      setTalking(false);
      setOpening(false);
      return;
    }
    const attempt = ++talkAttempt.current;
    const current = () => talkAttempt.current === attempt && liveRef.current?.talk === talk;
    setOpening(true);
    setMicError(null);
    talk
      .start()
      .then(
        () => {
          if (current()) setTalking(true);
        },
        () => {
          if (current()) setMicError(MICROPHONE_UNAVAILABLE);
        },
      )
      .finally(() => {
        if (current()) setOpening(false);
      });
  };

  const unmute = () => {
    const surface = video.current;
    if (!surface) return;
    surface.muted = false;
    play(surface).then(
      () => setAudioBlocked(false),
      () => {
        surface.muted = true;
        play(surface).catch(() => undefined);
      },
    );
  };

  const exit = () => {
    ended.current = true;
    exiting.current = true;
    // Sent so that it outlives the page: the window goes away right after.
    controller.stopOnUnload('Explicit');
    if (services.isInsideHost()) {
      services.navigate(consoleAddress(services.address));
      return;
    }
    services.closeWindow();
    exitTimer.current = setTimeout(() => setStopped(true), EXIT_OVERLAY_MS);
  };

  const onPointerMove = (event: ReactPointerEvent) => {
    if (controlActive) input.current.move(pointAt(event.clientX, event.clientY));
  };
  const onPointerDown = (event: ReactPointerEvent) => {
    if (!controlActive) return;
    event.preventDefault();
    // Back on the picture, the keys go to the workstation again.
    const focused = document.activeElement;
    if (focused instanceof HTMLElement && keptByWindow(focused)) focused.blur();
    input.current.down(pointAt(event.clientX, event.clientY), event.button);
  };
  const onPointerUp = (event: ReactPointerEvent) => {
    if (!controlActive) return;
    event.preventDefault();
    input.current.up(pointAt(event.clientX, event.clientY), event.button);
  };

  const area = pictureArea(state, media, endedByService);
  const alert = stopped ? null : alertText(connected, captureLabel(facts.captureState), stalled);
  const talkState = talkLook(opening, talking);
  const hint = controlHint(connected, channelOpen, controlActive);
  const selected = facts.displays.find((display) => display.id === selectedDisplay) ?? null;
  const displayHint = 'Choose the display to watch';
  const qualityHint = 'Stream quality';

  return (
    <div
      ref={stage}
      className={`vt-stream${controlActive ? ' vt-stream--control' : ''}`}
      data-media={media}
      data-controller={state}
    >
      <div
        ref={picture}
        className={`vt-stream__picture vt-stream__picture--${fit}`}
        onPointerMove={onPointerMove}
        onPointerDown={onPointerDown}
        onPointerUp={onPointerUp}
        onContextMenu={(event) => {
          if (controlActive) event.preventDefault();
        }}
      >
        <video
          ref={video}
          className="vt-stream__video"
          data-testid="stream-video"
          hidden={area !== 'picture'}
          autoPlay
          playsInline
          muted
        />
      </div>

      {area === 'requesting' && (
        <div className="vt-stream__state" role="status">
          <span className="vt-spinner" aria-hidden="true" />
          <p className="vt-stream__state-title">Requesting stream authorization…</p>
        </div>
      )}
      {area === 'denied' && (
        <PictureState
          role="alert"
          title="Not authorized"
          detail={snapshot.error}
          action="Retry"
          onAction={() => requestTicket(selectedDisplay)}
        />
      )}
      {area === 'failed' && (
        <PictureState
          role="alert"
          title="Connection failed"
          action="Reconnect"
          onAction={() => requestTicket(selectedDisplay)}
        />
      )}
      {area === 'ended' && (
        <PictureState
          role="status"
          title={SESSION_ENDED_TITLE}
          detail={SESSION_ENDED_DETAIL}
          action="Reconnect"
          onAction={() => requestTicket(selectedDisplay)}
        />
      )}
      {area === 'negotiating' && (
        <div className="vt-stream__state" role="status">
          <span className="vt-spinner" aria-hidden="true" />
          <p className="vt-stream__state-title">Negotiating connection to agent…</p>
          <p className="vt-stream__state-detail">Waiting on the VM&apos;s agent to answer.</p>
        </div>
      )}

      {authorized && ticket && (
        <div className="vt-stream__badges">
          {sessionBadges(ticket).map((badge) => (
            <span key={badge} className={`vt-stream-badge${badge === 'LIVE' ? ' vt-stream-badge--live' : ''}`}>
              {badge}
            </span>
          ))}
          {controlActive && <span className="vt-stream-badge vt-stream-badge--control">CONTROL ACTIVE</span>}
        </div>
      )}

      {alert !== null && (
        <div className="vt-stream__alert" role="status">
          {alert}
        </div>
      )}

      {authorized && overlayShown && (
        <TechnicalOverlay
          sourceResolution={sourceResolutionText(facts.sourceResolution, facts.displays, selectedDisplay)}
          statistics={statistics}
          elapsedSeconds={elapsed}
        />
      )}

      {authorized && ticket?.microphonePermitted && (
        <VoiceCall call={voice.call} connected={connected} onStart={voice.start} onCancel={voice.cancel} />
      )}
      {authorized && ticket?.twoWayChat && <ChatPanel chat={chat} connected={connected} />}

      {connected && audioPermitted && audioBlocked && (
        <HintedButton hint={UNMUTE_HINT} variant="primary" className="vt-stream__unmute" onClick={unmute}>
          Click to unmute
        </HintedButton>
      )}

      <div
        ref={bar}
        className={`vt-stream__bar${barShown ? '' : ' vt-stream__bar--hidden'}`}
        data-testid="controls-bar"
        onFocus={revealBar}
      >
        <div className="vt-stream__who">
          <span className="vt-stream__who-main">
            <Name>{employee || vmName}</Name>
          </span>
          <span className="vt-stream__who-sub">
            <Name>{vmName}</Name>
          </span>
        </div>
        <div className="vt-stream__with-note">
          {qualityError && (
            <p className="vt-stream__note" role="alert">
              {qualityError}
            </p>
          )}
          <ChoiceMenu
            kind="quality"
            buttonText={qualityButtonText(qualityLabel, applied)}
            hint={qualityHint}
            open={menu === 'quality'}
            onOpenChange={(open) => setMenu(open ? 'quality' : null)}
            choices={QUALITY_MODES.map((mode) => ({ key: mode, label: mode, current: mode === qualityLabel }))}
            onChoose={(key) => chooseQuality(key as QualityMode)}
          />
        </div>
        <HintedButton
          hint="Toggle fit-to-screen / native 1:1"
          onClick={() => setFit((was) => (was === 'fit' ? 'native' : 'fit'))}
        >
          {fit === 'fit' ? 'Fit to Screen' : 'Native 1:1'}
        </HintedButton>
        {facts.displays.length > 1 && (
          <ChoiceMenu
            kind="displays"
            buttonText={selected ? selected.friendlyName : ALL_DISPLAYS}
            hint={displayHint}
            open={menu === 'displays'}
            onOpenChange={(open) => setMenu(open ? 'displays' : null)}
            choices={facts.displays.map((display) => ({
              key: display.id,
              label: displayMenuText(display),
              current: display.id === selectedDisplay,
            }))}
            onChoose={chooseDisplay}
          />
        )}
        <HintedButton hint="Reconnect" onClick={reconnect}>
          Reconnect
        </HintedButton>
        {remotePermitted && (
          <HintedButton
            hint={hint}
            pressed={controlActive}
            variant={controlActive ? 'active' : undefined}
            disabled={!connected || !channelOpen}
            onClick={() => (controlActive ? releaseControl() : setControlActive(true))}
          >
            {controlActive ? 'Release Control' : 'Take Control'}
          </HintedButton>
        )}
        {talkAvailable && (
          <div className="vt-stream__with-note">
            {micError && (
              <p className="vt-stream__note" role="alert">
                {micError}
              </p>
            )}
            <HintedButton
              hint={talkState.hint}
              pressed={talking}
              variant={talking ? 'active' : undefined}
              disabled={!connected}
              onClick={pressTalk}
            >
              {talkState.label}
            </HintedButton>
          </div>
        )}
        <HintedButton hint="Full screen" pressed={fullScreen} onClick={toggleFullScreen}>
          {fullScreen ? 'Exit Full Screen' : 'Full Screen'}
        </HintedButton>
        <HintedButton
          hint="Toggle technical overlay"
          pressed={overlayShown}
          onClick={() => setOverlayShown((was) => !was)}
        >
          Stats
        </HintedButton>
        <span className={`vt-stream__link${authorized ? ' vt-stream__link--secure' : ''}`} role="status">
          {authorized ? 'Secure Connection' : 'Not connected'}
        </span>
        <button type="button" className="vt-stream-button vt-stream-button--exit" onClick={exit}>
          <CloseIcon size={14} /> Exit Stream
        </button>
      </div>

      {stopped && (
        <div className="vt-stream__stopped" role="status">
          {SESSION_STOPPED}
        </div>
      )}
    </div>
  );
}
