// The chat with the employee and the voice call in the live session window, against the
// stand-in's scripted employee at the other end of the viewing connection.
import { LIVE_VIEW_ARGS } from './chromium-args.mjs';
import { expect, test } from './fixtures';
import { callOf, chatOf, employee, watchingWith } from './live-chat-window';
import { viewing } from './live-control';

test.use({ launchOptions: { executablePath: '/usr/bin/chromium', args: [...LIVE_VIEW_ARGS] } });

test.describe('chat with the employee', () => {
  test('a message goes to the employee and the echo comes back', async ({ page }) => {
    const { sessionId } = await watchingWith(page);
    const chat = chatOf(page);
    await chat.launcher.click();
    await expect(page.getByText(/^No messages yet\./)).toBeVisible();
    await chat.input.fill('  Please save your work.  ');
    await chat.input.press('Enter');
    await expect(chat.input).toHaveValue('');
    await expect(chat.mine).toHaveText(['You: Please save your work.']);
    await expect(chat.theirs).toHaveText(['Employee: Received: Please save your work.']);
    const record = await employee.record(sessionId);
    expect(record.chat.map(({ from, text }) => [from, text])).toEqual([
      ['operator', 'Please save your work.'],
      ['employee', 'Received: Please save your work.'],
    ]);
  });

  test('scripted replies come in order; Shift+Enter keeps a line break in the message', async ({ page }) => {
    await employee.script({ chat: 'echo', replies: ['One moment.', 'Done — saved.\nAnything else?'] });
    await watchingWith(page);
    const chat = chatOf(page);
    await chat.launcher.click();
    await chat.input.fill('Can you save?');
    await chat.input.press('Shift+Enter');
    await chat.input.pressSequentially('Now, please.');
    await expect(chat.input).toHaveValue('Can you save?\nNow, please.');
    await chat.send.click();
    await expect(chat.mine).toHaveText(['You: Can you save?\nNow, please.']);
    await expect(chat.theirs).toHaveText(['Employee: One moment.']);
    await chat.input.fill('Thanks');
    await chat.input.press('Enter');
    await expect(chat.theirs).toHaveText(['Employee: One moment.', 'Employee: Done — saved.\nAnything else?']);
  });

  test('messages arriving while the chat is closed count on the launcher', async ({ page }) => {
    const { sessionId } = await watchingWith(page);
    const chat = chatOf(page);
    await expect(chat.launcher).toHaveAccessibleName('Open chat');
    for (const text of ['Hello?', 'Are you watching?', 'I need help']) await employee.says(sessionId, text);
    await expect(chat.launcher).toHaveAccessibleName('Open chat (3 unread)');
    await chat.launcher.click();
    await expect(chat.theirs).toHaveCount(3);
    await chat.close.click();
    await expect(chat.launcher).toHaveAccessibleName('Open chat');
    await employee.says(sessionId, 'Still there?');
    await expect(chat.launcher).toHaveAccessibleName('Open chat (1 unread)');
  });

  test('a refused message is not shown, says why, and its text comes back to the input', async ({ page }) => {
    await employee.script({ chat: 'refuse', refusal: 'chat_unavailable: the employee closed the chat' });
    const { sessionId } = await watchingWith(page);
    const chat = chatOf(page);
    await chat.launcher.click();
    await chat.input.fill('Are you there?');
    await chat.input.press('Enter');
    await expect(chat.error).toContainText('chat_unavailable: the employee closed the chat');
    await expect(chat.input).toHaveValue('Are you there?');
    await expect(chat.bubbles).toHaveCount(0);
    expect((await employee.record(sessionId)).chat).toEqual([]);
  });
});

test('in control of the machine, keys typed in the chat stay in the chat; the picture takes them back', async ({
  page,
}) => {
  const { sessionId } = await watchingWith(page, { twoWayChat: true, remoteControlPermitted: true });
  const take = page.getByRole('button', { name: 'Take control — send keyboard and mouse to this machine' });
  await expect(take).toBeEnabled();
  await take.click();
  await expect(page.getByText('CONTROL ACTIVE')).toBeVisible();
  const chat = chatOf(page);
  await chat.launcher.click();
  await chat.input.click();
  await page.keyboard.type('note');
  await page.keyboard.press('Enter');
  await expect(chat.mine).toHaveText(['You: note']);
  await expect(page.getByText('CONTROL ACTIVE')).toBeVisible();
  const box = await page.locator('video').boundingBox();
  if (!box) throw new Error('the picture is not shown');
  await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
  await page.keyboard.type('ok');
  await expect.poll(async () => (await viewing.agent(sessionId)).typedText).toBe('ok');
  await expect(chat.input).toHaveValue('');
});

test.describe('the voice call', () => {
  test('accepted, muted by the employee, then ended by the employee', async ({ page }) => {
    const { sessionId } = await watchingWith(page);
    const call = callOf(page);
    await call.start.click();
    await expect(call.control).toContainText('Calling…');
    await employee.call(sessionId, 'accept');
    await expect(call.control).toContainText('On call');
    await employee.call(sessionId, 'mute');
    await expect(call.muted).toContainText('Employee muted');
    await expect(call.muted).toHaveAttribute('title', 'The employee has muted their microphone');
    await employee.call(sessionId, 'end');
    await expect(call.status).toHaveText('Call ended.');
    await expect(call.start).toBeEnabled();
    await expect(call.muted).toBeHidden();
    expect((await employee.record(sessionId)).calls.map((c) => c.ended)).toEqual(['ended-by-employee']);
  });

  test('declined by the employee', async ({ page }) => {
    await employee.script({ call: 'decline', callDelayMs: 200 });
    const { sessionId } = await watchingWith(page);
    const call = callOf(page);
    await call.start.click();
    await expect(call.status).toHaveText('Call declined.');
    await expect(call.start).toBeEnabled();
    expect((await employee.record(sessionId)).calls.map((c) => c.ended)).toEqual(['declined']);
  });

  test('hung up by the administrator: the service has the call ended', async ({ page }) => {
    await employee.script({ call: 'accept', callDelayMs: 100 });
    const { sessionId } = await watchingWith(page);
    const call = callOf(page);
    await call.start.click();
    await expect(call.control).toContainText('On call');
    expect((await employee.record(sessionId)).call).not.toBe('idle');
    await call.hangUp.click();
    await expect(call.start).toBeEnabled();
    await expect(call.status).toBeHidden();
    await expect
      .poll(async () => (await employee.record(sessionId)).calls.map((c) => c.ended))
      .toEqual(['ended-by-operator']);
    expect((await employee.record(sessionId)).call).toBe('idle');
  });

  test('a call the service does not permit is refused with its reason', async ({ page }) => {
    // The window offers the call; the service, whose ticket lacks the microphone, refuses it.
    const { sessionId } = await watchingWith(page, { microphonePermitted: false }, { microphonePermitted: true });
    const call = callOf(page);
    await call.start.click();
    await expect(call.status).toHaveText('Microphone call is not permitted for this session.');
    await expect(call.start).toBeEnabled();
    expect((await employee.record(sessionId)).calls).toEqual([]);
  });
});

test('a ticket without chat or microphone shows neither control', async ({ page }) => {
  await watchingWith(page, { twoWayChat: false, microphonePermitted: false });
  await expect(page.getByRole('button', { name: 'Exit Stream' })).toBeVisible();
  await expect(chatOf(page).launcher).toHaveCount(0);
  await expect(callOf(page).start).toHaveCount(0);
  await expect(callOf(page).control).toHaveCount(0);
});

test('in a 1024 × 700 window the chat and the call stay clear of the controls bar and the overlay', async ({
  page,
}) => {
  await page.setViewportSize({ width: 1024, height: 700 });
  await watchingWith(page);
  await chatOf(page).launcher.click();
  await expect(chatOf(page).input).toBeVisible();
  const box = async (selector: string) => {
    const found = await page.locator(selector).boundingBox();
    if (!found) throw new Error(`${selector} is not shown`);
    return found;
  };
  const bar = await box('[data-testid="controls-bar"]');
  const chat = await box('.vt-chat');
  const call = await box('.vt-call');
  const overlay = await box('.vt-stream__overlay');
  expect(chat.y + chat.height).toBeLessThanOrEqual(bar.y);
  expect(call.y + call.height).toBeLessThanOrEqual(bar.y);
  expect(chat.y).toBeGreaterThanOrEqual(overlay.y + overlay.height);
  expect(chat.x + chat.width).toBeLessThanOrEqual(1024);
});
