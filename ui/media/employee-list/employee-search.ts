// Which employees a media page lists for the top bar's search, which one it
// shows, and the title's count of matches.
import { formatCount } from '../../core/format/numbers';
import type { Workstation } from '../../console/workstations/workstation';

/** The searched text, lower-cased; empty lists everyone. */
function searchText(search: string): string {
  return search.trim().toLowerCase();
}

/** Employees whose name, department or machine name contains the search, in the fleet's order. */
export function listedEmployees(machines: readonly Workstation[], search: string): readonly Workstation[] {
  const text = searchText(search);
  if (text === '') return machines;
  return machines.filter(
    (m) =>
      m.employee.toLowerCase().includes(text) ||
      m.dept.toLowerCase().includes(text) ||
      m.vm.toLowerCase().includes(text),
  );
}

/** The employee last clicked while still listed, else the first listed, else none. */
export function shownEmployee(listed: readonly Workstation[], lastClickedId: string | null): Workstation | null {
  if (lastClickedId !== null) {
    const clicked = listed.find((m) => m.id === lastClickedId);
    if (clicked) return clicked;
  }
  return listed[0] ?? null;
}

/** "— 3 results" after the page's title while the search holds text; empty otherwise. */
export function resultSuffix(search: string, matches: number): string {
  if (searchText(search) === '') return '';
  return `— ${formatCount(matches)} ${matches === 1 ? 'result' : 'results'}`;
}
