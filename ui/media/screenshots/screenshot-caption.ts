// How one screenshot is named and coloured on its tile and in the viewer.
import type { ColourRole } from '../../core/colour-roles';
import type { ScreenshotSample } from './api';

const CATEGORY_COLOURS: Readonly<Record<string, ColourRole>> = {
  Productive: 'green',
  Neutral: 'blue',
  Unproductive: 'red',
};

export function categoryColour(category: string): ColourRole {
  return Object.hasOwn(CATEGORY_COLOURS, category) ? (CATEGORY_COLOURS[category] as ColourRole) : 'gray3';
}

type Named = Pick<ScreenshotSample, 'taskLabel' | 'applicationName'>;

/** The task label, else the application, else the word itself. */
export function caption(sample: Named): string {
  return sample.taskLabel ?? sample.applicationName ?? 'Screenshot';
}

/** The deletion dialog's "Application" fact. */
export function applicationFact(sample: Named): string {
  return sample.taskLabel ?? sample.applicationName ?? '—';
}
