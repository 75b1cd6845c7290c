import { describe, expect, it } from 'vitest';
import { mediaStream } from './fake-stream-services';
import { pictureStream } from './picture-stream';

const ids = (stream: MediaStream) => stream.getTracks().map((track) => track.id);

describe('the stream the picture plays', () => {
  it('is the first stream that arrives', () => {
    const first = mediaStream('video');
    expect(pictureStream(null, first)).toBe(first);
  });

  it('takes in the tracks of a stream of their own instead of being replaced by it', () => {
    const video = mediaStream('video');
    const playing = pictureStream(pictureStream(null, video), mediaStream('audio'));
    expect(playing).toBe(video);
    expect(ids(playing)).toEqual(['video', 'audio']);
  });

  it('holds each track once when the same stream or track arrives again', () => {
    const both = mediaStream('video', 'audio');
    expect(ids(pictureStream(pictureStream(null, both), both))).toEqual(['video', 'audio']);
    expect(ids(pictureStream(both, mediaStream('audio')))).toEqual(['video', 'audio']);
  });
});
