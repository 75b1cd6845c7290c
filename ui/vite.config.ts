import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';

const here = (p: string) => fileURLToPath(new URL(p, import.meta.url));

// The page document and style sheet live in assets/ (what the host embeds);
// the build lands in build/ui, which the host embeds and the stand-in serves.
export default defineConfig({
  root: here('../assets'),
  plugins: [react()],
  envDir: here('.'),
  build: {
    outDir: here('../build/ui'),
    emptyOutDir: true,
    target: 'es2022',
  },
  server: { fs: { allow: [here('..')] } },
  test: {
    root: here('.'),
    exclude: ['node_modules/**', 'e2e/**'],
    // Rules run in plain Node; only views pay for a document (a file may ask for one).
    projects: [
      { extends: true, test: { name: 'rules', environment: 'node', include: ['**/*.test.ts'] } },
      {
        extends: true,
        test: {
          name: 'views',
          environment: 'jsdom',
          include: ['**/*.test.tsx'],
        },
      },
    ],
    benchmark: { include: ['bench/**/*.bench.ts'] },
  },
});
