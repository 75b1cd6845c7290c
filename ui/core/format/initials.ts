// Initials for avatars: the first letter of each word, two at most.
export function initialsOf(name: string | null | undefined): string {
  const words = (name ?? '').split(' ').filter((word) => word !== '');
  let initials = '';
  for (const word of words.slice(0, 2)) {
    // Keep a letter outside the basic plane whole.
    const first = String.fromCodePoint(word.codePointAt(0) as number);
    initials += first.toUpperCase();
  }
  return initials === '' ? '?' : initials;
}
