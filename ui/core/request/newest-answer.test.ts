import { describe, expect, it } from 'vitest';
import { NewestAnswer } from './newest-answer';

describe('the newest answer', () => {
  it.each([
    ['a lone read', ['read'], [true]],
    ['two reads: the later one only', ['read', 'read'], [false, true]],
    ['a read sent before a change is stale', ['read', 'change'], [false, true]],
    ['a read sent after a change counts', ['change', 'read'], [false, true]],
  ])('%s', (_name, requests, expected) => {
    const order = new NewestAnswer();
    const tickets = requests.map(() => order.issue());
    expect(tickets.map((ticket) => order.isNewest(ticket))).toEqual(expected);
  });

  it('is decided by when a request was issued, not when its answer arrives', () => {
    const order = new NewestAnswer();
    const slow = order.issue();
    const fast = order.issue();
    // The fast answer arrives first and is shown; the slow one, arriving later, is not.
    expect(order.isNewest(fast)).toBe(true);
    expect(order.isNewest(slow)).toBe(false);
  });
});
