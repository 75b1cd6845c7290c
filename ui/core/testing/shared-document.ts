// Test files share their worker's modules and, where there is one, its document: what one
// test rendered or stored is gone before the next test, whichever file it is in.
import { cleanup } from '@testing-library/react';
import { afterEach } from 'vitest';

afterEach(() => {
  if (typeof document === 'undefined') return;
  cleanup();
  document.body.replaceChildren();
  localStorage.clear();
  sessionStorage.clear();
  // jsdom has no matchMedia: a file's stand-in for it goes with the file.
  Reflect.deleteProperty(window, 'matchMedia');
});
