// The dashboard's search over its machine cards.
import type { Workstation } from '../workstations/workstation';

export interface SearchIndex {
  machines: readonly Workstation[];
  /** Employee name, machine name, department and machine code, lower-cased once per list. */
  lowered: ReadonlyArray<readonly [string, string, string, string]>;
}

/** Lower-cases the searched fields once, so each keystroke only compares. */
export function searchIndex(machines: readonly Workstation[]): SearchIndex {
  return {
    machines,
    lowered: machines.map(
      (m) => [m.employee.toLowerCase(), m.vm.toLowerCase(), m.dept.toLowerCase(), m.machineCode.toLowerCase()] as const,
    ),
  };
}

/**
 * A machine matches when a lower-cased field contains the trimmed, lower-cased
 * text, or its private-network address contains the text as typed.
 */
export function filterMachines(index: SearchIndex, search: string): readonly Workstation[] {
  const text = search.trim().toLowerCase();
  if (text === '') return index.machines;
  const shown: Workstation[] = [];
  index.machines.forEach((machine, i) => {
    const fields = index.lowered[i] as readonly string[];
    if (fields.some((field) => field.includes(text)) || machine.ip.includes(search)) shown.push(machine);
  });
  return shown;
}
