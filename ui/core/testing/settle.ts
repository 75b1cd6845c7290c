// Lets the work already queued finish: promise callbacks and what they chain,
// up to the next turn of the event loop. The turn is taken on the real clock
// (captured before a test can fake it), so it also returns under fake timers;
// faked timers themselves never run here: advance them. With a document it runs
// inside act(), so React has drawn what the answers changed when it returns.
const realSetTimeout = globalThis.setTimeout;

const nextTurn = () => new Promise<void>((resolve) => realSetTimeout(resolve, 0));

export async function settle(): Promise<void> {
  if (typeof document === 'undefined') {
    await nextTurn();
    return;
  }
  const { act } = await import('@testing-library/react');
  await act(nextTurn);
}
