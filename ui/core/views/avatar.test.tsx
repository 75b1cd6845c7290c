import { render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { avatarPair } from '../format/avatar-colours';
import { Avatar } from './avatar';

describe('avatar', () => {
  it('shows the picture when there is one', () => {
    render(<Avatar name="Ana Peralta" pictureUrl="https://img/ana.jpg" />);
    const img = screen.getByRole('img', { name: 'Ana Peralta' }) as HTMLImageElement;
    expect(img.tagName).toBe('IMG');
    expect(img.src).toBe('https://img/ana.jpg');
  });

  it.each([
    ['Ana Peralta', 'AP'],
    ['bo', 'B'],
    ['', '?'],
  ])('"%s" without a picture shows "%s" on its gradient pair', (name, initials) => {
    render(<Avatar name={name} />);
    const avatar = screen.getByRole('img');
    expect(avatar.textContent).toBe(initials);
    const [from, to] = avatarPair(initials);
    expect(avatar.style.backgroundImage).toBe(`linear-gradient(135deg, var(--${from}), var(--${to}))`);
  });

  it('takes a face’s own rule for the letters, and colours by them', () => {
    render(<Avatar name="Ana María Peralta" initials={(name) => (name ?? '').slice(0, 1) + 'P'} />);
    const avatar = screen.getByRole('img');
    expect(avatar.textContent).toBe('AP');
    const [from, to] = avatarPair('AP');
    expect(avatar.style.backgroundImage).toBe(`linear-gradient(135deg, var(--${from}), var(--${to}))`);
  });
});
