// Lint: the direction of imports, plus TypeScript's recommended rules.
// Imports run downward only: core <- subsystems (console/*, media/*, live/*, policies/*, portal/*) <- faces
// (console/app, main.tsx). Within the console the shell sits above the pages: it shows
// them through the page manifest, and pages reach it only through their props and
// useConsole(). A block per folder; the blocks do not overlap, because a later block's
// setting of a rule replaces an earlier one's for the same file.
import tseslint from 'typescript-eslint';

const UP = {
  subsystems: {
    group: ['**/console/**', '**/media/**', '**/live/**', '**/policies/**', '**/portal/**'],
    message: 'core sits below the subsystems.',
  },
  face: {
    group: ['**/app/**', '**/main', '**/main.tsx'],
    message: 'The face (console/app, main.tsx) sits above the subsystems.',
  },
  shell: {
    group: ['**/shell/**', './shell/*'],
    message: 'The shell sits above the pages: a page gets its props and useConsole().',
  },
  manifest: { group: ['**/pages/page-manifest'], message: 'Only the shell and the face read the page manifest.' },
  console: {
    group: ['**/console/**', '**/media/**', '**/live/**', '**/policies/**'],
    message: 'The employee portal does not reach into the console.',
  },
};

// Tests are exempt: a test may assemble real pieces from above to check how they fit.
const TESTS = ['**/*.test.ts', '**/*.test.tsx'];

function direction(files, ignores, ...rules) {
  return {
    files,
    ignores: [...ignores, ...TESTS],
    rules: { 'no-restricted-imports': ['error', { patterns: rules }] },
  };
}

export default tseslint.config(
  { ignores: ['node_modules/**', 'dist/**', 'test-results/**', 'playwright-report/**'] },
  ...tseslint.configs.recommended,
  {
    rules: {
      // A leading underscore marks a parameter or binding kept for its position or type.
      '@typescript-eslint/no-unused-vars': ['error', { argsIgnorePattern: '^_', varsIgnorePattern: '^_' }],
    },
  },
  direction(['core/**/*.{ts,tsx}'], [], UP.subsystems, UP.face),
  direction(['console/shell/**/*.{ts,tsx}'], [], UP.face),
  direction(['console/pages/**/*.{ts,tsx}'], [], UP.face, UP.shell),
  direction(
    ['console/**/*.{ts,tsx}', 'media/**/*.{ts,tsx}', 'live/**/*.{ts,tsx}', 'policies/**/*.{ts,tsx}'],
    ['console/app/**', 'console/shell/**', 'console/pages/**'],
    UP.face,
    UP.shell,
    UP.manifest,
  ),
  direction(['portal/**/*.{ts,tsx}'], [], UP.face, UP.console),
);
