// Paging through a long list: numbered pages with gaps, and where the shown
// rows sit in the whole.
import { formatCount } from '../format/numbers';
import './views.css';

export type PageItem = number | 'gap';

export function pageCount(total: number, pageSize: number): number {
  if (pageSize <= 0) return 1;
  return Math.max(1, Math.ceil(total / pageSize));
}

/**
 * All pages up to seven; beyond, the first and last, the current one and its
 * neighbours, the first four near the start and the last four near the end,
 * with a gap wherever pages are left out.
 */
export function pageList(current: number, last: number): PageItem[] {
  if (last <= 7) return Array.from({ length: Math.max(last, 1) }, (_, i) => i + 1);
  const pages = new Set([1, last, current - 1, current, current + 1]);
  if (current <= 3) for (const p of [2, 3, 4]) pages.add(p);
  if (current >= last - 2) for (const p of [last - 3, last - 2, last - 1]) pages.add(p);
  const sorted = [...pages].filter((p) => p >= 1 && p <= last).sort((a, b) => a - b);
  const items: PageItem[] = [];
  sorted.forEach((p, i) => {
    if (i > 0 && p - (sorted[i - 1] as number) > 1) items.push('gap');
    items.push(p);
  });
  return items;
}

/** "51–100 of 1,234 recordings · page 2 of 25" */
export function pagerLine(page: number, pageSize: number, total: number, noun: string): string {
  const count = pageCount(total, pageSize);
  const from = total === 0 ? 0 : (page - 1) * pageSize + 1;
  const to = Math.min(page * pageSize, total);
  return `${formatCount(from)}–${formatCount(to)} of ${formatCount(total)} ${noun} · page ${formatCount(page)} of ${formatCount(count)}`;
}

interface Props {
  page: number;
  pageSize: number;
  total: number;
  /** Plural noun of the rows: "recordings". */
  noun: string;
  position: 'top' | 'bottom';
  /** The owning page is loading: presses are ignored. */
  busy?: boolean;
  onPageChange(page: number): void;
}

export function Pager({ page, pageSize, total, noun, position, busy = false, onPageChange }: Props) {
  if (total <= pageSize) return null;
  const last = pageCount(total, pageSize);
  const go = (target: number) => {
    if (busy || target === page || target < 1 || target > last) return;
    onPageChange(target);
  };
  return (
    <nav className="vt-pager" aria-label={`${noun} pages (${position})`} aria-busy={busy || undefined}>
      <button type="button" className="vt-pager__step" disabled={page <= 1} onClick={() => go(page - 1)}>
        Previous
      </button>
      <ul className="vt-pager__pages">
        {pageList(page, last).map((item, i) =>
          item === 'gap' ? (
            <li key={`gap-${i}`} className="vt-pager__gap" aria-hidden="true">
              …
            </li>
          ) : (
            <li key={item}>
              <button
                type="button"
                className={`vt-pager__page${item === page ? ' vt-pager__page--current' : ''}`}
                aria-label={`Page ${item}`}
                aria-current={item === page ? 'page' : undefined}
                onClick={() => go(item)}
              >
                {formatCount(item)}
              </button>
            </li>
          ),
        )}
      </ul>
      <button type="button" className="vt-pager__step" disabled={page >= last} onClick={() => go(page + 1)}>
        Next
      </button>
      <span className="vt-pager__line">{pagerLine(page, pageSize, total, noun)}</span>
    </nav>
  );
}
