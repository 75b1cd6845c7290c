// The accessibility specs' one table of page states in both palettes: each state is reached,
// scanned once per palette with the shared scan helper and photographed for people to look at
// (ui/test-results/screenshots). The page is quiet while it is scanned: motion reduced (the
// console stops its pulses and slides) and the stand-in's status simulation held, so no
// animation frame or pushed update redraws the page under the scan.
import type { Page } from '@playwright/test';
import { blockingViolations, expect, screenshotPath, test } from './fixtures';
import { hub } from './hub-control';

export interface PageState {
  name: string;
  /** The window's size when it is not the configured 1440 x 900. */
  viewport?: { width: number; height: number };
  /**
   * Further window sizes, each scanned and photographed after the state is reached once, with
   * the width and height in the picture's name: a state that is slow to reach is reached once.
   */
  alsoAt?: Array<{ width: number; height: number }>;
  /** A state that ends by itself (a dialog that closes after a moment): reached again for each scan. */
  fleeting?: boolean;
  /** Only this part is scanned: an overlay over a page that has a state of its own. */
  scope?: string | string[];
  reach(page: Page): Promise<void>;
}

export const PALETTES = ['light', 'dark'] as const;
type Palette = (typeof PALETTES)[number];

// The console's own road from one palette to the other: a theme chosen in another window.
async function showPalette(page: Page, scheme: Palette): Promise<void> {
  await page.emulateMedia({ colorScheme: scheme });
  await page.evaluate((theme) => {
    localStorage.setItem('vp-theme', theme);
    window.dispatchEvent(new StorageEvent('storage', { key: 'vp-theme', newValue: theme }));
  }, scheme);
  await expect(page.locator('html')).toHaveAttribute('data-theme', scheme);
}

/**
 * One test per state: reached once, then scanned in each palette at each window size, with no
 * serious or critical axe violation, and photographed in each.
 */
export function scanInEachPalette(title: string, states: PageState[]): void {
  test.describe(`${title} in the light and dark palettes`, () => {
    test.use({ colorScheme: 'light', reducedMotion: 'reduce' });
    test.beforeEach(async () => {
      await hub.simulation(false);
    });

    for (const state of states) {
      test(`${state.name}: no serious or critical violations`, async ({ page }) => {
        const sizes = [null, ...(state.alsoAt ?? [])];
        // Reaching the state takes the usual time; every further scan adds up to a scan's worth.
        test.setTimeout(30_000 + 10_000 * sizes.length * PALETTES.length);
        if (state.viewport) await page.setViewportSize(state.viewport);
        await state.reach(page);
        for (const size of sizes) {
          if (size) await page.setViewportSize(size);
          for (const scheme of size === null ? PALETTES : [...PALETTES].reverse()) {
            if (state.fleeting && (size !== null || scheme !== PALETTES[0])) await state.reach(page);
            await showPalette(page, scheme);
            const where = size ? ` at ${size.width} x ${size.height}` : '';
            expect(await blockingViolations(page, state.scope), `${scheme}${where}`).toEqual([]);
            const name = size ? `${state.name}-${size.width}-${scheme}` : `${state.name}-${scheme}`;
            await page.screenshot({ path: screenshotPath(`${name}.png`) });
          }
        }
      });
    }
  });
}
