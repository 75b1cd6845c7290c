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
  /** Only this part is scanned: an overlay over a page that has a state of its own. */
  scope?: string | string[];
  reach(page: Page): Promise<void>;
}

export const PALETTES = ['light', 'dark'] as const;

/** One test per state and palette: no serious or critical axe violation. */
export function scanInEachPalette(title: (scheme: (typeof PALETTES)[number]) => string, states: PageState[]): void {
  for (const scheme of PALETTES) {
    test.describe(title(scheme), () => {
      test.use({ colorScheme: scheme, reducedMotion: 'reduce' });
      test.beforeEach(async () => {
        await hub.simulation(false);
      });

      for (const state of states) {
        test(`${state.name}: no serious or critical violations`, async ({ page }) => {
          if (state.viewport) await page.setViewportSize(state.viewport);
          await state.reach(page);
          await expect(page.locator('html')).toHaveAttribute('data-theme', scheme);
          expect(await blockingViolations(page, state.scope)).toEqual([]);
          await page.screenshot({ path: screenshotPath(`${state.name}-${scheme}.png`) });
          for (const size of state.alsoAt ?? []) {
            await page.setViewportSize(size);
            expect(await blockingViolations(page, state.scope), `at ${size.width} x ${size.height}`).toEqual([]);
            await page.screenshot({ path: screenshotPath(`${state.name}-${size.width}-${scheme}.png`) });
          }
        });
      }
    });
  }
}
