// The entries of the "Applies to" selector: the global default, a separator
// while there are machines, then one entry per machine of the whole fleet,
// narrowed by what is typed.

export const GLOBAL_ENTRY_LABEL = 'Global default (all employees)';
export const SEPARATOR_LINE = '──────────';

export interface ScopeMachine {
  id: string;
  employee: string;
  /** The machine's name. */
  vm: string;
  machineCode: string;
}

export type ScopeEntry =
  | { kind: 'global'; label: string }
  | { kind: 'separator'; label: string }
  | { kind: 'machine'; id: string; label: string };

export interface ScopeIndex {
  machines: readonly { id: string; label: string; folded: string }[];
}

export function machineEntryLabel(machine: ScopeMachine): string {
  const employee = machine.employee.trim();
  return `${employee === '' ? machine.vm : employee} — ${machine.machineCode}`;
}

const fold = (text: string) => text.toLocaleLowerCase();

/** Labels and their folded search text, made once per fleet. */
export function indexScopes(machines: readonly ScopeMachine[]): ScopeIndex {
  return {
    machines: machines.map((machine) => {
      const label = machineEntryLabel(machine);
      return { id: machine.id, label, folded: fold(`${label} ${machine.vm}`) };
    }),
  };
}

/** Every entry whose label holds the typed text (all of them for no text). */
export function scopeEntries(index: ScopeIndex, typed: string): ScopeEntry[] {
  const query = fold(typed.trim());
  const entries: ScopeEntry[] = [];
  if (query === '' || fold(GLOBAL_ENTRY_LABEL).includes(query))
    entries.push({ kind: 'global', label: GLOBAL_ENTRY_LABEL });
  const machines: ScopeEntry[] = [];
  for (const machine of index.machines)
    if (query === '' || machine.folded.includes(query))
      machines.push({ kind: 'machine', id: machine.id, label: machine.label });
  if (machines.length > 0 && entries.length > 0) entries.push({ kind: 'separator', label: SEPARATOR_LINE });
  for (const entry of machines) entries.push(entry);
  return entries;
}

/** The next entry that can be chosen from `from` in the direction `step`, or `from` itself at an end. */
export function nextChoosable(entries: readonly ScopeEntry[], from: number, step: number): number {
  for (let i = from + step; i >= 0 && i < entries.length; i += step) if (entries[i]?.kind !== 'separator') return i;
  return from;
}
