import { describe, expect, it } from 'vitest';
import { createRemoteInput, type InputChannel } from './remote-input';

function channel(state = 'open') {
  const sent: unknown[] = [];
  const fake: InputChannel & { readyState: string } = {
    readyState: state,
    send: (text) => sent.push(JSON.parse(text)),
  };
  return { fake, sent };
}

const at = { x: 0.25, y: 0.75 };

describe('remote input messages', () => {
  it.each<[string, (input: ReturnType<typeof createRemoteInput>) => void, unknown]>([
    ['move', (i) => i.move(at), { type: 'move', x: 0.25, y: 0.75 }],
    ['down', (i) => i.down(at, 2), { type: 'down', x: 0.25, y: 0.75, button: 2 }],
    ['up', (i) => i.up(at, 1), { type: 'up', x: 0.25, y: 0.75, button: 1 }],
    ['wheel', (i) => i.wheel(-3, 120), { type: 'wheel', deltaX: -3, deltaY: 120 }],
    ['keydown', (i) => i.keyDown('Enter'), { type: 'keydown', key: 'Enter' }],
    ['keyup', (i) => i.keyUp('a'), { type: 'keyup', key: 'a' }],
  ])('%s has exactly its own fields', (_name, act, message) => {
    const { fake, sent } = channel();
    act(createRemoteInput(fake));
    expect(sent).toEqual([message]);
  });

  it.each(['connecting', 'closing', 'closed'])('nothing is sent while the channel is %s', (state) => {
    const { fake, sent } = channel(state);
    const input = createRemoteInput(fake);
    input.move(at);
    input.keyDown('a');
    input.releaseHeld();
    expect(sent).toEqual([]);
  });

  it('without a channel every message is dropped', () => {
    const input = createRemoteInput(null);
    expect(() => input.keyDown('a')).not.toThrow();
  });
});

describe('letting go of what is held', () => {
  it('releases held buttons at their press position and held keys, once', () => {
    const { fake, sent } = channel();
    const input = createRemoteInput(fake);
    input.keyDown('Shift');
    input.keyDown('a');
    input.keyUp('a');
    input.down({ x: 0.1, y: 0.2 }, 0);
    input.down({ x: 0.3, y: 0.4 }, 2);
    input.up({ x: 0.3, y: 0.4 }, 2);
    sent.length = 0;
    input.releaseHeld();
    expect(sent).toEqual([
      { type: 'up', x: 0.1, y: 0.2, button: 0 },
      { type: 'keyup', key: 'Shift' },
    ]);
    input.releaseHeld();
    expect(sent).toHaveLength(2);
    expect(input.isHeld(0)).toBe(false);
  });

  it('a release while the channel is closed forgets the held input without sending', () => {
    const { fake, sent } = channel();
    const input = createRemoteInput(fake);
    input.keyDown('Control');
    fake.readyState = 'closed';
    input.releaseHeld();
    fake.readyState = 'open';
    input.releaseHeld();
    expect(sent).toEqual([{ type: 'keydown', key: 'Control' }]);
  });
});
