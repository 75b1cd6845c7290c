// The chat and the voice call of the live session window in both palettes and both window
// sizes, against the stand-in's scripted employee.
import type { Page } from '@playwright/test';
import { LIVE_VIEW_ARGS } from './chromium-args.mjs';
import { expect, test } from './fixtures';
import { callOf, chatOf, employee, watchingWith } from './live-chat-window';
import { scanInEachPalette, type PageState } from './page-states';

test.use({ launchOptions: { executablePath: '/usr/bin/chromium', args: [...LIVE_VIEW_ARGS] } });

/** Shows the controls bar, which fades over a still pointer. */
async function revealBar(page: Page): Promise<void> {
  await page.mouse.move(400, 300);
  await page.mouse.move(410, 310);
}

/** The chat closed with two unread messages; the call ringing. */
async function unreadAndRinging(page: Page): Promise<void> {
  const { sessionId } = await watchingWith(page);
  await employee.says(sessionId, 'Hello, is someone there?');
  await employee.says(sessionId, 'My screen froze.');
  await expect(chatOf(page).launcher).toHaveAccessibleName('Open chat (2 unread)');
  await callOf(page).start.click();
  await expect(callOf(page).control).toContainText('Calling…');
  await revealBar(page);
}

/** The chat open with both sides' messages and a refusal; on call with the employee muted. */
async function conversationOnCall(page: Page): Promise<void> {
  await employee.script({
    chat: 'echo',
    replies: ['Sure — saving now. The report is called quarterly-figures-final-v2-approved.xlsx'],
  });
  const { sessionId } = await watchingWith(page);
  const chat = chatOf(page);
  await chat.launcher.click();
  await chat.input.fill('Please save your work before the update.\nIt restarts in ten minutes.');
  await chat.input.press('Enter');
  await expect(chat.theirs).toHaveCount(1);
  await employee.script({ chat: 'refuse', refusal: 'chat_unavailable: the employee closed the chat' });
  await chat.input.fill('Thanks!');
  await chat.input.press('Enter');
  await expect(chat.error).toBeVisible();
  await callOf(page).start.click();
  await expect(callOf(page).control).toContainText('Calling…');
  await employee.call(sessionId, 'accept');
  await employee.call(sessionId, 'mute');
  await expect(callOf(page).muted).toBeVisible();
  await revealBar(page);
}

const SMALL = { width: 1024, height: 700 };

const states: PageState[] = [
  { name: 'live-chat-unread-ringing', reach: unreadAndRinging },
  { name: 'live-chat-unread-ringing-1024', viewport: SMALL, reach: unreadAndRinging },
  { name: 'live-chat-open-on-call', reach: conversationOnCall },
  { name: 'live-chat-open-on-call-1024', viewport: SMALL, reach: conversationOnCall },
];

scanInEachPalette("the live window's chat and call", states);
