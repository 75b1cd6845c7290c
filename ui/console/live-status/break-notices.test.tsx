import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { withNames } from '../../core/format/names-in-text';
import { BreakNotices } from './break-notices';
import { breakNotice, type BreakNotice } from './break-notifier';

const toasts: BreakNotice[] = [
  { id: 1, kind: 'Started', title: 'Break started', body: withNames`${'Ana'} started a 15 min break` },
  { id: 2, kind: 'Overstay', title: 'Break running over', body: withNames`${'Bo'} — on break 20 min (planned 15 min)` },
];

describe('break notices', () => {
  it.each([
    ['Started', 0],
    ['Overstay', 1200],
  ])('a %s notice isolates the employee name from the words after it', (kind, elapsedSeconds) => {
    const who = '\u202Eאנה';
    const notice = breakNotice(1, {
      kind,
      machineId: 'vm-1',
      who,
      startedUtc: null,
      plannedDurationSeconds: 900,
      elapsedSeconds,
    }) as BreakNotice;
    const { container } = render(<BreakNotices toasts={[notice]} onDismiss={vi.fn()} />);
    const body = container.querySelector('.break-notice__body') as Element;
    expect([...body.querySelectorAll('bdi')].map((element) => element.textContent)).toEqual([who]);
    expect(body.textContent?.startsWith(who)).toBe(true);
  });

  it('keeps a polite live region in the page even when empty', () => {
    const { container } = render(<BreakNotices toasts={[]} onDismiss={vi.fn()} />);
    const region = screen.getByRole('log', { name: 'Break notifications' });
    expect(region.getAttribute('aria-live')).toBe('polite');
    expect(container.contains(region)).toBe(true);
    expect(region.children).toHaveLength(0);
  });

  it('shows each notice oldest first, in its colour, with a dismiss button', () => {
    const { container } = render(<BreakNotices toasts={toasts} onDismiss={vi.fn()} />);
    const notices = [...container.querySelectorAll('.break-notice')];
    expect(notices.map((n) => n.textContent)).toEqual([
      'Break startedAna started a 15 min break',
      'Break running overBo — on break 20 min (planned 15 min)',
    ]);
    expect(notices.map((n) => n.className)).toEqual([
      'break-notice break-notice--started',
      'break-notice break-notice--overstay',
    ]);
    expect(screen.getAllByRole('button', { name: 'Dismiss notification' })).toHaveLength(2);
  });

  it.each([
    [0, 1],
    [1, 2],
  ])('dismissing button %i removes notice %i', (index, id) => {
    const onDismiss = vi.fn();
    render(<BreakNotices toasts={toasts} onDismiss={onDismiss} />);
    fireEvent.click(screen.getAllByRole('button', { name: 'Dismiss notification' })[index] as HTMLElement);
    expect(onDismiss).toHaveBeenCalledWith(id);
  });

  it('holds while the pointer rests on the notices or focus is inside, and releases once both left', () => {
    const onHold = vi.fn();
    const onRelease = vi.fn();
    render(<BreakNotices toasts={toasts} onDismiss={vi.fn()} onHold={onHold} onRelease={onRelease} />);
    const region = screen.getByRole('log', { name: 'Break notifications' });
    const [first, second] = screen.getAllByRole('button', { name: 'Dismiss notification' }) as [
      HTMLElement,
      HTMLElement,
    ];
    fireEvent.pointerEnter(region);
    fireEvent.focus(first);
    fireEvent.pointerLeave(region);
    expect(onRelease).not.toHaveBeenCalled();
    // Focus moving between the notices keeps them held.
    fireEvent.blur(first, { relatedTarget: second });
    fireEvent.focus(second);
    fireEvent.blur(second, { relatedTarget: document.body });
    expect(onHold).toHaveBeenCalledTimes(1);
    expect(onRelease).toHaveBeenCalledTimes(1);
  });

  it('releases when the focused notice is dismissed and its button goes with it', () => {
    const onHold = vi.fn();
    const onRelease = vi.fn();
    const view = render(<BreakNotices toasts={toasts} onDismiss={vi.fn()} onHold={onHold} onRelease={onRelease} />);
    const first = screen.getAllByRole('button', { name: 'Dismiss notification' })[0] as HTMLElement;
    first.focus();
    expect(onHold).toHaveBeenCalledTimes(1);
    view.rerender(<BreakNotices toasts={toasts.slice(1)} onDismiss={vi.fn()} onHold={onHold} onRelease={onRelease} />);
    expect(onRelease).toHaveBeenCalledTimes(1);
  });
});
