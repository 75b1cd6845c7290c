// Keyboard and mouse sent to the workstation over the "input" data channel.
// It remembers what is held down so that nothing stays pressed on the far
// machine when control ends.
import type { PicturePoint } from './pointer-position';

export type RemoteInputMessage =
  | { type: 'move'; x: number; y: number }
  | { type: 'down' | 'up'; x: number; y: number; button: number }
  | { type: 'wheel'; deltaX: number; deltaY: number }
  | { type: 'keydown' | 'keyup'; key: string };

/** The part of a data channel that input needs. */
export interface InputChannel {
  readonly readyState: string;
  send(text: string): void;
}

export interface RemoteInput {
  move(point: PicturePoint): void;
  down(point: PicturePoint, button: number): void;
  up(point: PicturePoint, button: number): void;
  isHeld(button: number): boolean;
  wheel(deltaX: number, deltaY: number): void;
  keyDown(key: string): void;
  keyUp(key: string): void;
  /** Lets go of every held key and button; sends the releases while the channel is open. */
  releaseHeld(): void;
}

export function createRemoteInput(channel: InputChannel | null): RemoteInput {
  const keys = new Set<string>();
  const buttons = new Map<number, PicturePoint>();
  const send = (message: RemoteInputMessage) => {
    // A closed or opening channel drops the message: there is no queue to replay.
    if (channel === null || channel.readyState !== 'open') return;
    try {
      channel.send(JSON.stringify(message));
    } catch {
      // The channel closed between the check and the send.
    }
  };
  return {
    move: (point) => send({ type: 'move', x: point.x, y: point.y }),
    down(point, button) {
      buttons.set(button, point);
      send({ type: 'down', x: point.x, y: point.y, button });
    },
    up(point, button) {
      buttons.delete(button);
      send({ type: 'up', x: point.x, y: point.y, button });
    },
    isHeld: (button) => buttons.has(button),
    wheel: (deltaX, deltaY) => send({ type: 'wheel', deltaX, deltaY }),
    keyDown(key) {
      keys.add(key);
      send({ type: 'keydown', key });
    },
    keyUp(key) {
      keys.delete(key);
      send({ type: 'keyup', key });
    },
    releaseHeld() {
      const heldButtons = [...buttons];
      const heldKeys = [...keys];
      buttons.clear();
      keys.clear();
      for (const [button, point] of heldButtons) send({ type: 'up', x: point.x, y: point.y, button });
      for (const key of heldKeys) send({ type: 'keyup', key });
    },
  };
}
