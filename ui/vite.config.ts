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
    environment: 'jsdom',
    include: ['**/*.test.{ts,tsx}'],
    exclude: ['node_modules/**', 'e2e/**'],
    benchmark: { include: ['bench/**/*.bench.ts'] },
  },
});
