import { fileURLToPath } from 'node:url';
import type { Plugin, Rollup } from 'vite';
import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';

const here = (p: string) => fileURLToPath(new URL(p, import.meta.url));

/** The chunk holding React's DOM renderer and the chunks it imports. */
function rendererChunks(bundle: Rollup.OutputBundle): string[] {
  const chunks = new Map<string, Rollup.OutputChunk>();
  for (const item of Object.values(bundle)) if (item.type === 'chunk') chunks.set(item.fileName, item);
  const renderer = [...chunks.values()].find((c) => c.moduleIds.some((id) => id.includes('/react-dom/')));
  const wanted = new Set<string>();
  const visit = (chunk: Rollup.OutputChunk | undefined) => {
    if (!chunk || chunk.isEntry || wanted.has(chunk.fileName)) return;
    wanted.add(chunk.fileName);
    for (const name of chunk.imports) visit(chunks.get(name));
  };
  visit(renderer);
  return [...wanted];
}

// Every face draws with React, and the entry only picks a face: the renderer is fetched
// and compiled while the entry loads instead of after it has run.
function preloadRenderer(): Plugin {
  let base = '/';
  return {
    name: 'preload-renderer',
    apply: 'build',
    configResolved(config) {
      base = config.base;
    },
    transformIndexHtml: {
      order: 'post',
      handler: (_html, context) =>
        rendererChunks(context.bundle ?? {}).map((file) => ({
          tag: 'link',
          attrs: { rel: 'modulepreload', crossorigin: true, href: base + file },
          injectTo: 'head' as const,
        })),
    },
  };
}

// The page document and style sheet live in assets/ (what the host embeds);
// the build lands in build/ui, which the host embeds and the stand-in serves.
const NOT_TESTS = ['node_modules/**', 'e2e/**'];
// Tests that replace a module of the console with vi.mock: each runs in a module graph of its own.
const MODULE_MOCKS = ['core/hub/hub-connection.test.ts'];

export default defineConfig({
  root: here('../assets'),
  plugins: [react(), preloadRenderer()],
  envDir: here('.'),
  build: {
    outDir: here('../build/ui'),
    emptyOutDir: true,
    target: 'es2022',
  },
  server: { fs: { allow: [here('..')] } },
  test: {
    root: here('.'),
    exclude: NOT_TESTS,
    // Rules run in plain Node; only views pay for a document (a file may ask for one). Files
    // share their worker's modules and document instead of starting afresh, which took two
    // thirds of the run; a file that replaces a module with vi.mock needs a fresh module graph
    // and is listed in MODULE_MOCKS. The setup file clears what each test leaves in the document,
    // so no file cleans up after its own renders.
    isolate: false,
    setupFiles: ['core/testing/shared-document.ts'],
    projects: [
      {
        extends: true,
        test: {
          name: 'rules',
          environment: 'node',
          include: ['**/*.test.ts'],
          exclude: [...NOT_TESTS, ...MODULE_MOCKS],
        },
      },
      { extends: true, test: { name: 'mocks', environment: 'node', include: MODULE_MOCKS, isolate: true } },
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
