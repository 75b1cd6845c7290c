// Names from the service inside running text, each isolated in its own <bdi>
// so that its direction cannot spill onto the words around it.
import { Fragment } from 'react';
import type { RunningText as Pieces } from '../format/names-in-text';

export function Name({ children }: { children: string }) {
  return <bdi>{children}</bdi>;
}

export function RunningText({ text }: { text: Pieces }) {
  return (
    <>
      {text.map((piece, index) =>
        typeof piece === 'string' ? <Fragment key={index}>{piece}</Fragment> : <Name key={index}>{piece.name}</Name>,
      )}
    </>
  );
}
