// What the shell hands to the page it shows: the page's own concerns. The
// shared stores come from useConsole().
import type { ComponentType } from 'react';
import type { PageId } from '../pages/page-id';

export interface ConsolePageProps {
  /** The page's title from the manifest. */
  title: string;
  /** The top bar's search text, as typed. */
  search: string;
  /** Switches the console to another page. */
  choosePage(page: PageId): void;
}

export type ConsolePageView = ComponentType<ConsolePageProps>;
