import '@testing-library/jest-dom/vitest';
import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it } from 'vitest';
import type { FocusTarget, TabId } from '../frame/workspace-tabs';
import { WorkspaceSearch } from './workspace-search';

function search(platform = 'Win32') {
  const chosen: [TabId, FocusTarget | undefined][] = [];
  render(
    <div>
      <button type="button">elsewhere</button>
      <WorkspaceSearch platform={platform} onChoose={(tab, focus) => chosen.push([tab, focus])} />
    </div>,
  );
  const box = screen.getByRole('combobox', { name: 'Search pages and actions' });
  const highlighted = () => screen.queryByRole('option', { selected: true })?.textContent ?? null;
  return { chosen, box, highlighted, user: userEvent.setup() };
}

describe('the workspace search', () => {
  it.each([
    ['Control+K', '{Control>}k{/Control}', 'Win32', 'Ctrl K'],
    ['Command+K', '{Meta>}k{/Meta}', 'MacIntel', '⌘K'],
  ])('%s from anywhere focuses the box and lists the tabs', async (_name, keys, platform, hint) => {
    const { box, user } = search(platform);
    expect(screen.getByText(hint)).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'elsewhere' }));
    await user.keyboard(keys);
    expect(box).toHaveFocus();
    expect(box).toHaveAttribute('aria-expanded', 'true');
    expect(screen.getAllByRole('option').map((o) => o.textContent)).toEqual([
      'OverviewPage',
      'My ActivityPage',
      'SchedulePage',
      'Consent & PrivacyPage',
      'ProfilePage',
    ]);
  });

  it('typing highlights the first match; the arrows move and stop at the ends; Enter chooses', async () => {
    const { box, chosen, highlighted, user } = search();
    await user.type(box, 'profile');
    expect(highlighted()).toBe('ProfilePage');
    await user.keyboard('{ArrowUp}');
    expect(highlighted()).toBe('ProfilePage');
    await user.keyboard('{ArrowDown}{ArrowDown}{ArrowDown}{ArrowDown}{ArrowDown}');
    const last = screen.getAllByRole('option').at(-1)?.textContent;
    expect(highlighted()).toBe(last);
    await user.keyboard('{ArrowUp}{Enter}');
    expect(chosen).toHaveLength(1);
    expect(box).toHaveValue('');
    expect(box).toHaveAttribute('aria-expanded', 'false');
  });

  it.each([
    ['a profile entry with a focus target', 'security', ['profile', 'current-password']],
    ['an entry found by keyword', 'avatar', ['profile', undefined]],
    ['a schedule entry', 'rest', ['schedule', undefined]],
  ])('Enter on %s navigates to its tab and target', async (_name, query, expected) => {
    const { box, chosen, user } = search();
    await user.type(box, `${query}{Enter}`);
    expect(chosen).toEqual([expected]);
  });

  it('Escape and a press outside close the list without choosing', async () => {
    const { box, chosen, user } = search();
    await user.type(box, 'break');
    await user.keyboard('{Escape}');
    expect(box).toHaveAttribute('aria-expanded', 'false');
    await user.keyboard('{ArrowDown}');
    expect(box).toHaveAttribute('aria-expanded', 'true');
    await user.click(screen.getByRole('button', { name: 'elsewhere' }));
    expect(box).toHaveAttribute('aria-expanded', 'false');
    expect(chosen).toEqual([]);
  });

  it('pointing highlights and a press chooses; no match says so', async () => {
    const { box, chosen, highlighted, user } = search();
    await user.type(box, 'calendar');
    await user.hover(screen.getByRole('option', { name: /Work calendar/ }));
    expect(highlighted()).toBe('Work calendarSchedule');
    await user.click(screen.getByRole('option', { name: /Work calendar/ }));
    expect(chosen).toEqual([['schedule', undefined]]);
    await user.type(box, 'emoji');
    expect(screen.getByText('Nothing matches “emoji”.')).toBeInTheDocument();
    await user.keyboard('{Enter}');
    expect(chosen).toHaveLength(1);
  });
});
