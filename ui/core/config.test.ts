import { describe, expect, it } from 'vitest';
import { isEncryptedOrigin, normaliseOrigin, webConsoleOrigin } from './config';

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

  it.each([
    ['unset: the service serves it', undefined, 'https://api.varnel.test'],
    ['empty: the service serves it', ' ', 'https://api.varnel.test'],
    ['as given, without trailing slashes', 'https://console.varnel.test/', 'https://console.varnel.test'],
  ])('web console origin %s', (_name, value, expected) => {
    expect(webConsoleOrigin(value, 'https://api.varnel.test')).toBe(expected);
  });
});
