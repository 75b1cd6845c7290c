import { describe, expect, it, vi } from 'vitest';
import { settle } from '../../core/testing/settle';
import { fakeMicrophone } from './fake-peer-connection';
import { createTalkSender, MICROPHONE_CONSTRAINTS, NO_MICROPHONE_TRACK } from './talk-sender';

function setUp() {
  const microphone = fakeMicrophone();
  const replaceTrack = vi.fn((_track: MediaStreamTrack | null) => Promise.resolve());
  const talk = createTalkSender({ replaceTrack }, microphone.getUserMedia);
  return { talk, microphone, replaceTrack };
}

describe('talk sender', () => {
  it('start opens the microphone with voice processing on and sends its first track', async () => {
    const { talk, microphone, replaceTrack } = setUp();
    const started = talk.start();
    const [track] = microphone.latest().grant(2);
    await started;
    expect(microphone.getUserMedia).toHaveBeenCalledWith(MICROPHONE_CONSTRAINTS);
    expect(MICROPHONE_CONSTRAINTS.audio).toEqual({
      echoCancellation: true,
      noiseSuppression: true,
      autoGainControl: true,
    });
    expect(replaceTrack.mock.calls).toEqual([[track]]);
  });

  it('starts while one acquisition is in flight share it; a start while talking completes at once', async () => {
    const { talk, microphone, replaceTrack } = setUp();
    const first = talk.start();
    const second = talk.start();
    microphone.latest().grant();
    await Promise.all([first, second]);
    await talk.start();
    expect(microphone.getUserMedia).toHaveBeenCalledTimes(1);
    expect(replaceTrack).toHaveBeenCalledTimes(1);
  });

  it('stop during the acquisition wins: the late track is released at once and nothing is sent', async () => {
    const { talk, microphone, replaceTrack } = setUp();
    const started = talk.start();
    talk.stop();
    const [track] = microphone.latest().grant();
    await expect(started).resolves.toBeUndefined();
    expect(track?.stop).toHaveBeenCalledTimes(1);
    expect(replaceTrack).not.toHaveBeenCalled();
  });

  it('stop while the track is being put on the sender releases it once the sender is cleared', async () => {
    const { talk, microphone, replaceTrack } = setUp();
    let finishReplace = (): void => undefined;
    replaceTrack.mockImplementationOnce(() => new Promise<void>((resolve) => (finishReplace = resolve)));
    const started = talk.start();
    const [track] = microphone.latest().grant();
    await settle();
    talk.stop();
    finishReplace();
    await started;
    expect(replaceTrack.mock.calls).toEqual([[track], [null]]);
    expect(track?.stop).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['clears', () => Promise.resolve()],
    ['refuses to clear', () => Promise.reject(new Error('closed'))],
  ])(
    'stop while talking: a sender that %s is given no track and the microphone is released once',
    async (_name, clear) => {
      const { talk, microphone, replaceTrack } = setUp();
      const started = talk.start();
      const [track] = microphone.latest().grant();
      await started;
      replaceTrack.mockImplementationOnce(clear);
      talk.stop();
      talk.stop();
      await settle();
      expect(replaceTrack.mock.calls).toEqual([[track], [null]]);
      expect(track?.stop).toHaveBeenCalledTimes(1);
    },
  );

  it('a sender that refuses the track fails start and releases the microphone', async () => {
    const { talk, microphone, replaceTrack } = setUp();
    replaceTrack.mockImplementationOnce(() => Promise.reject(new Error('sender closed')));
    const started = talk.start();
    const [track] = microphone.latest().grant();
    await expect(started).rejects.toThrow('sender closed');
    expect(track?.stop).toHaveBeenCalledTimes(1);
    const again = talk.start();
    microphone.latest().grant();
    await again;
    expect(microphone.getUserMedia).toHaveBeenCalledTimes(2);
  });

  it.each([
    [
      'no audio track',
      (request: ReturnType<ReturnType<typeof fakeMicrophone>['latest']>) => request.grant(0),
      NO_MICROPHONE_TRACK,
    ],
    [
      'a refusal',
      (request: ReturnType<ReturnType<typeof fakeMicrophone>['latest']>) =>
        request.refuse(new DOMException('Permission denied', 'NotAllowedError')),
      'Permission denied',
    ],
  ])('%s fails start with a text, and a later start asks again', async (_name, answer, text) => {
    const { talk, microphone } = setUp();
    const started = talk.start();
    answer(microphone.latest());
    await expect(started).rejects.toThrow(text);
    const again = talk.start();
    const [track] = microphone.latest().grant();
    await again;
    expect(microphone.getUserMedia).toHaveBeenCalledTimes(2);
    expect(track?.stop).not.toHaveBeenCalled();
  });
});
