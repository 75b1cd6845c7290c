// The employee workspace against the stand-in: a break the console hears of, consents
// that decide what the machine's next live view may do, and the profile with its photo.
import { consoleFrame, expect, signedInAs, test } from './fixtures';
import { hub } from './hub-control';
import { employeeOn, nextTicket, onlineMachine, openWorkspace, workspaceFrame } from './portal-workspace-helpers';
import { superAdministrator } from './stand-in';

test.beforeEach(async () => {
  await hub.simulation(false);
});

test('a break taken in the workspace reaches an administrator console, and ends', async ({ page, browser }) => {
  const machine = await onlineMachine();
  const account = await employeeOn(machine);

  const adminContext = await browser.newContext();
  const adminPage = await adminContext.newPage();
  await signedInAs(adminPage, superAdministrator());
  await adminPage.goto('/');
  await expect(consoleFrame(adminPage).title).toBeVisible();
  await expect.poll(() => hub.statusConnections(), { message: 'the console listens to the hub' }).toBeGreaterThan(0);

  await openWorkspace(page, account);
  const card = workspaceFrame(page).region('Break');
  await card.getByText('30m').click();
  await card.getByRole('button', { name: 'Take a Break' }).click();
  await expect(card.getByText('You are on a break.')).toBeVisible();
  await expect(card.getByText('of 30 min · screen keeps recording')).toBeVisible();
  await expect(workspaceFrame(page).bell).toHaveAccessibleName('Status, 1 update');

  const notices = adminPage.getByRole('log', { name: 'Break notifications' });
  await expect(notices.locator('.break-notice')).toContainText('Break started');
  await expect(notices.locator('.break-notice')).toContainText('started a 30 min break');

  await card.getByRole('button', { name: 'End Break' }).click();
  await expect(card.getByText('You are currently working.')).toBeVisible();
  await expect(workspaceFrame(page).bell).toHaveAccessibleName('Status');

  // After a reload the service still says there is no break.
  await page.reload();
  await expect(workspaceFrame(page).region('Break').getByText('You are currently working.')).toBeVisible();
  await adminContext.close();
});

test('each consent decides what the next stream ticket of the machine allows', async ({ page }) => {
  const machine = await onlineMachine(1);
  const account = await employeeOn(machine);
  await openWorkspace(page, account);
  await workspaceFrame(page).tab('Consent & Privacy').click();

  const before = await nextTicket(machine.id);
  expect(before).toMatchObject({ audioPermitted: false, remoteControlPermitted: false, microphonePermitted: false });

  const rows: [string, string, 'audioPermitted' | 'remoteControlPermitted' | 'microphonePermitted'][] = [
    ['Remote control', 'remote control', 'remoteControlPermitted'],
    ['Audio (two-way)', 'audio (two-way)', 'audioPermitted'],
    ['Microphone (voice call)', 'microphone (voice call)', 'microphonePermitted'],
  ];
  for (const [label, lower, flag] of rows) {
    const row = page.getByRole('listitem', { name: label });
    await row.getByRole('button', { name: `Grant ${lower} consent` }).click();
    await expect(row.getByText('Consented', { exact: true })).toBeVisible();
    await expect(row.getByText(/^Granted /)).toBeVisible();
    expect((await nextTicket(machine.id))[flag], `${label} granted`).toBe(true);

    await row.getByRole('button', { name: `Withdraw ${lower} consent` }).click();
    await expect(row.getByText('Not consented')).toBeVisible();
    expect((await nextTicket(machine.id))[flag], `${label} withdrawn`).toBe(false);
  }
});

test('the profile saves, and a photo is uploaded as a small square and removed', async ({ page, api }) => {
  const machine = await onlineMachine(2);
  const account = await employeeOn(machine);
  await openWorkspace(page, account);
  const frame = workspaceFrame(page);
  await frame.search.fill('job title');
  await frame.search.press('Enter');
  await expect(page.getByLabel('Name', { exact: true })).toBeFocused();

  await page.getByLabel('Job title').fill('  Release Manager ');
  await page.getByLabel('Phone').fill('+44 20 7946 0000');
  await page.getByRole('button', { name: 'Save Profile' }).click();
  await expect(page.getByRole('button', { name: 'Saved ✓' })).toBeVisible();
  expect(api.bodiesOf('PUT', '/api/employee/me').at(-1)).toEqual({
    displayName: account.displayName,
    jobTitle: 'Release Manager',
    phone: '+44 20 7946 0000',
  });
  // The sidebar follows the answer at once, and the service kept it.
  await expect(page.locator('.ws-sidebar')).toContainText('Release Manager');
  await page.reload();
  await frame.tab('Profile').click();
  await expect(page.getByLabel('Job title')).toHaveValue('Release Manager');

  // A 400 × 300 picture, drawn in the page, becomes a 256 × 256 JPEG.
  const png = await page.evaluate(async () => {
    const canvas = new OffscreenCanvas(400, 300);
    const context = canvas.getContext('2d') as OffscreenCanvasRenderingContext2D;
    context.fillStyle = 'rgb(200, 40, 40)';
    context.fillRect(0, 0, 400, 300);
    const blob = await canvas.convertToBlob({ type: 'image/png' });
    return [...new Uint8Array(await blob.arrayBuffer())];
  });
  await page.getByLabel('Profile photo file').setInputFiles({
    name: 'me.png',
    mimeType: 'image/png',
    buffer: Buffer.from(png),
  });
  await expect(page.getByRole('button', { name: 'Change photo' })).toBeVisible();
  const sent = api.bodiesOf('PUT', '/api/employee/me/avatar').at(-1) as { avatarUrl: string };
  expect(sent.avatarUrl).toMatch(/^data:image\/jpeg;base64,/);
  const size = await page.evaluate(async (address) => {
    const bitmap = await createImageBitmap(await (await fetch(address)).blob());
    return [bitmap.width, bitmap.height];
  }, sent.avatarUrl);
  expect(size).toEqual([256, 256]);
  await expect(page.locator('.ws-sidebar img.vt-avatar')).toHaveAttribute('src', sent.avatarUrl);

  await page.getByRole('button', { name: 'Remove' }).click();
  await expect(page.getByRole('button', { name: 'Upload photo' })).toBeVisible();
  expect(api.bodiesOf('PUT', '/api/employee/me/avatar').at(-1)).toEqual({ avatarUrl: null });
  await expect(page.locator('.ws-sidebar img.vt-avatar')).toHaveCount(0);
});

test('a password change through the profile lets the employee sign in with the new one', async ({ page }) => {
  const machine = await onlineMachine(3);
  const account = await employeeOn(machine);
  await openWorkspace(page, account);
  await workspaceFrame(page).search.fill('password');
  await workspaceFrame(page).search.press('Enter');
  await expect(page.getByLabel('Current password')).toBeFocused();
  await page.getByLabel('Current password').fill(account.password);
  await page.getByLabel('New password', { exact: true }).fill('Another!Pass2026');
  await page.getByLabel('Confirm new password').fill('Another!Pass2026');
  await page.getByRole('button', { name: 'Change Password' }).click();
  await expect(page.getByRole('button', { name: 'Password changed ✓' })).toBeVisible();
  await expect(page.getByLabel('Current password')).toHaveValue('');
  await openWorkspace(page, { ...account, password: 'Another!Pass2026' });
});
