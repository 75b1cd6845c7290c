// The categories' colours and names as the views show them.
import { roleInkVar, type ColourRole } from '../../core/colour-roles';
import type { Category } from './api';

export const CATEGORY_COLOURS: Record<Category, ColourRole> = {
  Productive: 'green',
  Neutral: 'blue',
  Unproductive: 'red',
  Unknown: 'gray3',
};

/** The analytics split calls what no rule covers "Uncategorised". */
export const SPLIT_LABELS: Record<Category, string> = {
  Productive: 'Productive',
  Neutral: 'Neutral',
  Unproductive: 'Unproductive',
  Unknown: 'Uncategorised',
};

/** Coloured text of a category: its ink; grey text for what no rule covers. */
export function categoryInk(category: Category): string {
  switch (category) {
    case 'Productive':
      return roleInkVar('green');
    case 'Neutral':
      return roleInkVar('blue');
    case 'Unproductive':
      return roleInkVar('red');
    case 'Unknown':
      return 'var(--text-muted)';
  }
}
