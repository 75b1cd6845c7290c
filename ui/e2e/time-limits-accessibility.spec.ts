import { expect } from './fixtures';
import { fleet } from './hub-control';
import { scanInEachPalette, type PageState } from './page-states';
import { drawerOf, openEveryComputerCard, openLimitsTab, quietMachine } from './time-limits-control';

// A machine's Time Limits tab (the seed's first machine: its own limits, one used up, and the
// limits for every computer), the form with a refusal showing, and the Policies page's card of
// the limits for every computer with its form open, in both palettes.

const DRAWER = '.vt-drawer[role="dialog"]';
const CARD = '.vt-limits-card';

const states: PageState[] = [
  {
    name: 'time-limits-tab',
    scope: DRAWER,
    alsoAt: [{ width: 1024, height: 700 }],
    async reach(page) {
      const first = (await fleet())[0];
      if (!first) throw new Error('the stand-in has no machines');
      const tab = await openLimitsTab(page, first);
      await expect(tab.getByText('Used up — blocked').first()).toBeVisible();
    },
  },
  {
    name: 'time-limits-form',
    scope: DRAWER,
    alsoAt: [{ width: 1024, height: 700 }],
    async reach(page) {
      const tab = await openLimitsTab(page, await quietMachine());
      await tab.getByRole('button', { name: 'Add a time limit' }).click();
      await tab.getByRole('button', { name: 'YouTube' }).click();
      await tab.getByRole('spinbutton', { name: 'Minutes allowed' }).fill('0');
      await tab.getByRole('button', { name: 'Add limit' }).click();
      await expect(drawerOf(page).getByRole('alert')).toBeVisible();
    },
  },
  {
    name: 'time-limits-every-computer-card',
    scope: CARD,
    alsoAt: [{ width: 1024, height: 700 }],
    async reach(page) {
      const card = await openEveryComputerCard(page);
      await card.getByRole('button', { name: 'Add a time limit for every computer' }).click();
      await card.getByRole('button', { name: 'Instagram' }).click();
      await card.scrollIntoViewIfNeeded();
    },
  },
];

scanInEachPalette('time limits', states);
