import { expect, test } from './fixtures';
import { standIn } from './stand-in';
import {
  limitCard,
  limitRow,
  openEveryComputerCard,
  openLimitsTab,
  quietMachine,
  timeLimits,
} from './time-limits-control';

// A machine's Time Limits tab against the stand-in: an offline machine uses none of its time, so
// every figure on a card is exact.

test('a daily limit is added, given more time, changed and removed; a one-time limit starts over', async ({ page }) => {
  const machine = await quietMachine();
  const tab = await openLimitsTab(page, machine);
  // The limits for every computer are in force here too.
  await expect(limitCard(tab, 'YouTube (www.youtube.com)')).toContainText('all computers');

  await tab.getByRole('button', { name: 'Add a time limit' }).click();
  const form = tab.getByRole('form', { name: 'New time limit for this computer' });
  await form.getByRole('button', { name: 'Gmail' }).click();
  await form.getByRole('spinbutton', { name: 'Minutes allowed' }).fill('30');
  await form.getByRole('button', { name: 'Add limit' }).click();
  await expect(form).toBeHidden();
  const gmail = limitCard(tab, 'Gmail (mail.google.com)');
  await expect(gmail).toContainText('every day');
  await expect(gmail).toContainText('30 min left');
  await expect(gmail).toContainText(/0 s used of 30 min · resets \w+/);

  await gmail.getByRole('button', { name: '+15 min' }).click();
  await expect(gmail).toContainText('45 min left');
  await expect(gmail).toContainText('0 s used of 45 min');

  // The time given stays for this period when the limit changes.
  await gmail.getByRole('button', { name: 'Change this limit' }).click();
  const change = tab.getByRole('form', { name: 'Change the limit on Gmail (mail.google.com)' });
  await change.getByRole('spinbutton', { name: 'Minutes allowed' }).fill('20');
  await change.getByRole('button', { name: 'Save' }).click();
  await expect(change).toBeHidden();
  await expect(gmail).toContainText('35 min left');

  await tab.getByRole('button', { name: 'Add a time limit' }).click();
  await form.getByRole('combobox', { name: 'Website or app' }).selectOption('App');
  await form.getByRole('button', { name: 'Discord' }).click();
  await form.getByRole('spinbutton', { name: 'Minutes allowed' }).fill('60');
  await form.getByRole('combobox', { name: 'How often' }).selectOption('Once');
  await form.getByRole('button', { name: 'Add limit' }).click();
  const discord = limitCard(tab, 'Discord (discord)');
  await expect(discord).toContainText('one time');
  const ruleId = await discord.getAttribute('data-rule');
  await timeLimits.setUsed(machine.id, ruleId ?? '', 3600);
  // Any action reloads the list: the used-up limit shows at once.
  await gmail.getByRole('button', { name: '+15 min' }).click();
  await expect(gmail).toContainText('50 min left');
  await expect(discord).toContainText('Used up — blocked');
  await discord.getByRole('button', { name: 'Start over with the full time' }).click();
  await expect(discord).toContainText('1 h left');
  await expect(discord).toContainText('0 s used of 1 h');

  await gmail.getByRole('button', { name: 'Remove this limit' }).click();
  await expect(gmail).toBeHidden();
  await expect(discord).toBeVisible();
  await expect(tab.getByRole('alert')).toBeHidden();
});

test('a limit the form refuses is not sent', async ({ page }) => {
  const machine = await quietMachine();
  const tab = await openLimitsTab(page, machine);
  await tab.getByRole('button', { name: 'Add a time limit' }).click();
  const form = tab.getByRole('form', { name: 'New time limit for this computer' });
  await form.getByRole('textbox', { name: 'Website' }).fill('news.example.com');
  const cases: Array<[string, string, string]> = [
    ['0', 'Daily', 'The time must be a whole number of minutes, at least 1.'],
    ['1.5', 'Daily', 'The time must be a whole number of minutes, at least 1.'],
    ['1441', 'Daily', 'A daily limit can be at most 1440 minutes (a whole day).'],
    ['43201', 'Once', 'A one-time limit can be at most 43200 minutes (30 days).'],
  ];
  for (const [minutes, repeat, message] of cases) {
    await form.getByRole('spinbutton', { name: 'Minutes allowed' }).fill(minutes);
    await form.getByRole('combobox', { name: 'How often' }).selectOption(repeat);
    await form.getByRole('button', { name: 'Add limit' }).click();
    await expect(tab.getByRole('alert')).toHaveText(message);
  }
  expect(await standIn.calls('/api/timed-access/rules')).toBe(0);
  await expect(form).toBeVisible();
});

test('the Policies page card adds, changes, restarts and removes a limit for every computer', async ({ page }) => {
  const card = await openEveryComputerCard(page);
  await expect(limitRow(card, 'YouTube (www.youtube.com)')).toContainText('1 h every day');
  await expect(limitRow(card, 'Steam (steam)')).toContainText('10 h one time');
  // A machine's own limits are not listed here.
  await expect(card.getByText('Spotify (spotify)')).toBeHidden();

  await card.getByRole('button', { name: 'Add a time limit for every computer' }).click();
  const form = card.getByRole('form', { name: 'New time limit for every computer' });
  await form.getByRole('combobox', { name: 'Website or app' }).selectOption('App');
  await form.getByRole('button', { name: 'Teams' }).click();
  await form.getByRole('spinbutton', { name: 'Minutes allowed' }).fill('45');
  await form.getByRole('button', { name: 'Add limit' }).click();
  const teams = limitRow(card, 'Teams (ms-teams)');
  await expect(teams).toContainText('45 min every day');
  await expect(teams.getByRole('button', { name: 'Start over with the full time on every computer' })).toBeHidden();

  await teams.getByRole('button', { name: 'Change the limit on ms-teams' }).click();
  const change = card.getByRole('form', { name: 'Change the limit on Teams (ms-teams)' });
  await change.getByRole('spinbutton', { name: 'Minutes allowed' }).fill('90');
  await change.getByRole('combobox', { name: 'How often' }).selectOption('Once');
  await change.getByRole('button', { name: 'Save' }).click();
  await expect(teams).toContainText('1 h 30 min one time');

  const ruleId = (await teams.getAttribute('data-rule')) ?? '';
  await teams.getByRole('button', { name: 'Start over with the full time on every computer' }).click();
  await expect.poll(() => standIn.calls(`/api/timed-access/rules/${ruleId}/restart`)).toBe(1);

  // Saving a limit that was off switches it on.
  const facebook = limitRow(card, 'Facebook (www.facebook.com)');
  await expect(facebook).toContainText('off');
  await facebook.getByRole('button', { name: 'Change the limit on www.facebook.com' }).click();
  await card.getByRole('button', { name: 'Save' }).click();
  await expect(facebook).not.toContainText('off');

  await teams.getByRole('button', { name: 'Remove the limit on ms-teams' }).click();
  await expect(teams).toBeHidden();
  await expect(card.getByRole('alert')).toBeHidden();
});

test('an administrator reads the limits for every computer without any button', async ({ page }) => {
  const card = await openEveryComputerCard(page, 'Administrator');
  await expect(card.getByText('Only a super administrator can set a limit for every computer.')).toBeVisible();
  await expect(limitRow(card, 'YouTube (www.youtube.com)')).toBeVisible();
  await expect(card.getByRole('button')).toHaveCount(0);
});
