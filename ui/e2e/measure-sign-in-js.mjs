#!/usr/bin/env node
// Prints the compressed size of the JavaScript each sign-in screen loads before any interaction:
// the console's and the employee portal's, each a face of its own. Serves a UI build (default <repo>/build/ui, or the folder given as the first argument) from a
// small local server, opens it in Debian's Chromium and gzips every script the page fetched.
//   node e2e/measure-sign-in-js.mjs [ui-build-folder]
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
import { chromium } from '@playwright/test';

const budget = 150 * 1024;
const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const root = path.resolve(process.argv[2] ?? path.join(repo, 'build', 'ui'));
const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.svg': 'image/svg+xml' };

const server = createServer(async (request, response) => {
  const wanted = decodeURIComponent(new URL(request.url ?? '/', 'http://x').pathname);
  const file = path.join(root, path.normalize(wanted));
  const inside = file.startsWith(root + path.sep);
  try {
    const body = await readFile(inside && path.extname(file) ? file : path.join(root, 'index.html'));
    const type = types[path.extname(inside && path.extname(file) ? file : 'index.html')] ?? 'application/octet-stream';
    response.writeHead(200, { 'Content-Type': type });
    response.end(body);
  } catch {
    response.writeHead(404);
    response.end();
  }
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const { port } = server.address();

const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
try {
  let withinBudget = true;
  for (const face of [
    { name: 'sign-in screen', address: '/', heading: 'Welcome back' },
    { name: 'employee portal sign-in', address: '/employee', heading: 'Employee Portal' },
  ]) {
    const page = await browser.newPage();
    const scripts = [];
    page.on('response', (response) => {
      if (response.request().resourceType() === 'script') scripts.push(response);
    });
    await page.goto(`http://127.0.0.1:${port}${face.address}`);
    await page.getByRole('heading', { name: face.heading }).waitFor();
    await page.waitForLoadState('networkidle');

    let total = 0;
    let raw = 0;
    for (const response of scripts) {
      const body = await response.body();
      const compressed = gzipSync(body, { level: 9 }).length;
      total += compressed;
      raw += body.length;
      console.log(
        `${new URL(response.url()).pathname}\t${(body.length / 1024).toFixed(1)} KiB\t${(compressed / 1024).toFixed(1)} KiB gzip`,
      );
    }
    console.log(
      `${face.name} JavaScript: ${scripts.length} file(s), ${(raw / 1024).toFixed(1)} KiB, ` +
        `${(total / 1024).toFixed(1)} KiB gzip (budget ${budget / 1024} KiB)`,
    );
    withinBudget &&= total <= budget;
    await page.close();
  }
  process.exitCode = withinBudget ? 0 : 1;
} finally {
  await browser.close();
  server.close();
}
