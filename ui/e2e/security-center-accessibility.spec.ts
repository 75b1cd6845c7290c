// The Security Center with a lock, a timer dialog open, in both palettes and at the
// narrow window too.
import { expect } from './fixtures';
import { fleet } from './hub-control';
import { scanInEachPalette } from './page-states';
import { security } from './security-control';
import { openConsoleAt } from './shell-helpers';

const SMALL = [{ width: 1024, height: 700 }];

scanInEachPalette('security center', [
  {
    name: 'security-center',
    alsoAt: SMALL,
    async reach(page) {
      const first = (await fleet())[0];
      if (!first) throw new Error('the stand-in has no machines');
      await security.raise({ virtualMachineId: first.id, lock: true, detail: 'Stopped the agent service.' });
      await openConsoleAt(page, '/security');
      await expect(page.getByText('VERIFIED CONTROLS')).toBeVisible();
      await expect(page.getByText('Stopped the agent service.')).toBeVisible();
    },
  },
]);
