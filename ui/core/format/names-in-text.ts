// Names that come from the service (machines, employees, administrators,
// departments, sign-in connections) stand inside running text isolated from
// their neighbours: a right-to-left name, or one that carries a direction
// override, must not reorder the words and names around it.
//
// Running text is built as pieces: plain words, and names. Views draw it with
// <RunningText> (each name in its own <bdi>); places that need one plain
// string (labels for assistive technology, tooltips, titles) take
// isolatedText(), which wraps each name in first-strong isolate marks.

export const FIRST_STRONG_ISOLATE = '\u2068';
export const POP_DIRECTIONAL_ISOLATE = '\u2069';

/** One name for a plain-text place. */
export function isolateName(name: string): string {
  return `${FIRST_STRONG_ISOLATE}${name}${POP_DIRECTIONAL_ISOLATE}`;
}

export interface NamePiece {
  readonly name: string;
}

export type TextPiece = string | NamePiece;
export type RunningText = readonly TextPiece[];

export function nameOf(name: string): NamePiece {
  return { name };
}

/**
 * Running text from a template: interpolated texts are names, numbers are
 * words, and running texts are spliced in as they are.
 *   withNames`${processName} on ${machine}`
 */
export function withNames(words: TemplateStringsArray, ...values: (string | number | RunningText)[]): RunningText {
  const pieces: TextPiece[] = [];
  words.forEach((word, index) => {
    if (word !== '') pieces.push(word);
    if (index >= values.length) return;
    const value = values[index] as string | number | RunningText;
    if (typeof value === 'string') pieces.push(nameOf(value));
    else if (typeof value === 'number') pieces.push(String(value));
    else pieces.push(...value);
  });
  return pieces;
}

/** Parts joined by a separator of plain words. */
export function joinText(parts: readonly RunningText[], separator: string): RunningText {
  return parts.flatMap((part, index) => (index === 0 ? [...part] : [separator, ...part]));
}

/** The text with every name between isolate marks. */
export function isolatedText(text: RunningText): string {
  return text.map((piece) => (typeof piece === 'string' ? piece : isolateName(piece.name))).join('');
}

/** The text as a reader sees it, without marks. */
export function plainText(text: RunningText): string {
  return text.map((piece) => (typeof piece === 'string' ? piece : piece.name)).join('');
}
