import { describe, expect, it } from 'vitest';
import { isEncryptedOrigin, normaliseOrigin } from './config';

describe('API origin setting', () => {
  it.each([
    ['unset: the stand-in address', undefined, 'http://127.0.0.1:5080'],
    ['empty: the stand-in address', '  ', 'http://127.0.0.1:5080'],
    ['as given', 'https://api.varnel.test', 'https://api.varnel.test'],
    ['trailing slashes removed', 'http://127.0.0.1:5080//', 'http://127.0.0.1:5080'],
    ['surrounding spaces removed', ' https://x.test ', 'https://x.test'],
  ])('%s', (_name, value, expected) => {
    expect(normaliseOrigin(value)).toBe(expected);
  });

  it.each([
    ['https://api.varnel.test', true],
    ['http://127.0.0.1:5080', false],
  ])('%s is encrypted: %s', (origin, expected) => {
    expect(isEncryptedOrigin(origin)).toBe(expected);
  });
});
