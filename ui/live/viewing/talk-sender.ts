// The administrator's microphone, sent on a live view's audio sender while they talk.
import type { TalkSender } from './viewing-types';

export const NO_MICROPHONE_TRACK = 'The browser returned no microphone track.';

export const MICROPHONE_CONSTRAINTS: MediaStreamConstraints = {
  audio: { echoCancellation: true, noiseSuppression: true, autoGainControl: true },
};

export type AudioSender = Pick<RTCRtpSender, 'replaceTrack'>;
export type GetUserMedia = (constraints: MediaStreamConstraints) => Promise<MediaStream>;

function asFailure(error: unknown): Error {
  return error instanceof Error ? error : new Error(String(error));
}

export function createTalkSender(sender: AudioSender, getUserMedia: GetUserMedia): TalkSender {
  let wanted = false;
  let track: MediaStreamTrack | null = null;
  let acquisition: Promise<void> | null = null;

  const release = (): void => {
    const held = track;
    if (held === null) return;
    track = null;
    sender.replaceTrack(null).catch(() => undefined);
    held.stop();
  };

  const acquire = async (): Promise<void> => {
    let stream: MediaStream;
    try {
      stream = await getUserMedia(MICROPHONE_CONSTRAINTS);
    } catch (error) {
      throw asFailure(error);
    }
    const [first] = stream.getAudioTracks();
    if (first === undefined) throw new Error(NO_MICROPHONE_TRACK);
    // Stopped while the browser was asking: the microphone must not stay open.
    if (!wanted) {
      first.stop();
      return;
    }
    // Held before the sender takes it, so a stop during the replacement releases it.
    track = first;
    try {
      await sender.replaceTrack(first);
    } catch (error) {
      release();
      throw asFailure(error);
    }
  };

  return {
    start() {
      wanted = true;
      if (track !== null) return Promise.resolve();
      acquisition ??= acquire().finally(() => {
        acquisition = null;
      });
      return acquisition;
    },
    stop() {
      wanted = false;
      release();
    },
  };
}
