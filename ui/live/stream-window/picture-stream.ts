// The one media stream the picture plays. An agent may put its picture and its sound in
// streams of their own; attaching each track's stream in turn would leave only the last
// one playing, so the tracks of later streams join the first.

/** The stream to play after `incoming` arrived, given the one playing (or none). */
export function pictureStream(playing: MediaStream | null, incoming: MediaStream): MediaStream {
  if (playing === null || playing === incoming) return incoming;
  const held = new Set(playing.getTracks().map((track) => track.id));
  for (const track of incoming.getTracks()) if (!held.has(track.id)) playing.addTrack(track);
  return playing;
}
