// The break notifier: today's break summary per machine, kept fresh every
// minute and on every break change, and the pop-up notices of breaks that
// start or run over.
import { formatBreakDuration } from '../../core/format/duration';
import { nameOf, type RunningText } from '../../core/format/names-in-text';
import type { BreakSummaryEntry } from './api';
import type { BreakChange } from './status-connection';
import { createObservableStore } from '../../core/observable-store';

export const SUMMARY_INTERVAL_MS = 60_000;
export const NOTICE_LIFETIME_MS = 9_000;
export const MAX_NOTICES = 4;

export type BreakNoticeKind = 'Started' | 'Overstay';

export interface BreakNotice {
  id: number;
  kind: BreakNoticeKind;
  title: string;
  /** The employee's name stays isolated from the words around it. */
  body: RunningText;
}

export interface BreakNotifierSnapshot {
  summaryByVm: ReadonlyMap<string, BreakSummaryEntry>;
  /** Oldest first. */
  toasts: readonly BreakNotice[];
}

export interface BreakNotifier {
  subscribe(listener: () => void): () => void;
  getSnapshot(): BreakNotifierSnapshot;
  /** Signed in: load now, then every minute. */
  start(): void;
  /** Signed out: stop loading, empty the map and the notices. */
  stop(): void;
  notify(change: BreakChange): void;
  dismiss(id: number): void;
  /** Pointer or focus on the notices: their time stands still until release(). */
  hold(): void;
  release(): void;
  /** Reloads the summary; failures keep the map as it was. */
  refresh(): Promise<void>;
}

export interface Timers {
  setTimeout(callback: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
  setInterval(callback: () => void, ms: number): unknown;
  clearInterval(handle: unknown): void;
}

const globalTimers: Timers = {
  setTimeout: (callback, ms) => globalThis.setTimeout(callback, ms),
  clearTimeout: (handle) => globalThis.clearTimeout(handle as ReturnType<typeof setTimeout>),
  setInterval: (callback, ms) => globalThis.setInterval(callback, ms),
  clearInterval: (handle) => globalThis.clearInterval(handle as ReturnType<typeof setInterval>),
};

export interface BreakNotifierDeps {
  /** GET the break summary for today so far. */
  loadSummary(signal: AbortSignal): Promise<Map<string, BreakSummaryEntry>>;
  timers?: Timers;
  now?: () => number;
}

export function breakNotice(id: number, change: BreakChange): BreakNotice | null {
  if (change.kind === 'Ended') return null;
  const planned = formatBreakDuration(change.plannedDurationSeconds);
  if (change.kind === 'Overstay') {
    return {
      id,
      kind: 'Overstay',
      title: 'Break running over',
      body: [nameOf(change.who), ` — on break ${formatBreakDuration(change.elapsedSeconds)} (planned ${planned})`],
    };
  }
  return { id, kind: 'Started', title: 'Break started', body: [nameOf(change.who), ` started a ${planned} break`] };
}

/** The machine's entry after a change; totals wait for the next summary. */
export function applyBreakChange(entry: BreakSummaryEntry | undefined, change: BreakChange): BreakSummaryEntry {
  const base: BreakSummaryEntry = entry ?? {
    machineId: change.machineId,
    totalBreakSeconds: 0,
    breakCount: 0,
    onBreak: false,
    activeBreakStartedUtc: null,
    activeBreakPlannedSeconds: 0,
    activeBreakIsOverstay: false,
  };
  switch (change.kind) {
    case 'Started':
      return {
        ...base,
        onBreak: true,
        activeBreakStartedUtc: change.startedUtc,
        activeBreakPlannedSeconds: change.plannedDurationSeconds,
        activeBreakIsOverstay: false,
      };
    case 'Overstay':
      return { ...base, onBreak: true, activeBreakIsOverstay: true };
    default:
      return { ...base, onBreak: false, activeBreakStartedUtc: null, activeBreakIsOverstay: false };
  }
}

const EMPTY: BreakNotifierSnapshot = { summaryByVm: new Map(), toasts: [] };

export function createBreakNotifier(deps: BreakNotifierDeps): BreakNotifier {
  const timers = deps.timers ?? globalTimers;
  const now = deps.now ?? Date.now;
  const store = createObservableStore<BreakNotifierSnapshot>(EMPTY);
  const { set, getSnapshot: current } = store;
  let nextId = 1;
  let active = false;
  let interval: unknown = null;
  let loading: AbortController | null = null;
  // Per shown notice: its timer (none while held) and the time it has left when it started.
  const expiry = new Map<number, { handle: unknown; startedAt: number; leftMs: number }>();
  let held = false;

  const dropTimer = (id: number) => {
    const entry = expiry.get(id);
    if (!entry) return;
    if (entry.handle !== null) timers.clearTimeout(entry.handle);
    expiry.delete(id);
  };

  const runDown = (id: number, leftMs: number) => {
    const handle = held ? null : timers.setTimeout(() => dismiss(id), leftMs);
    expiry.set(id, { handle, startedAt: now(), leftMs });
  };

  const dismiss = (id: number) => {
    dropTimer(id);
    if (!current().toasts.some((toast) => toast.id === id)) return;
    store.update((shown) => ({ ...shown, toasts: shown.toasts.filter((toast) => toast.id !== id) }));
  };

  const refresh = async () => {
    if (!active) return;
    // Only the newest load may replace the map.
    loading?.abort();
    const mine = new AbortController();
    loading = mine;
    try {
      const map = await deps.loadSummary(mine.signal);
      if (loading !== mine || !active) return;
      store.update((shown) => ({ ...shown, summaryByVm: map }));
    } catch {
      // A failed load keeps the last good map; its text is never shown.
    } finally {
      if (loading === mine) loading = null;
    }
  };

  return {
    subscribe: store.subscribe,
    getSnapshot: store.getSnapshot,
    start() {
      if (active) return;
      active = true;
      interval = timers.setInterval(() => void refresh(), SUMMARY_INTERVAL_MS);
      void refresh();
    },
    stop() {
      active = false;
      if (interval !== null) timers.clearInterval(interval);
      interval = null;
      loading?.abort();
      loading = null;
      for (const id of [...expiry.keys()]) dropTimer(id);
      if (current() !== EMPTY) set(EMPTY);
    },
    notify(change) {
      let toasts = current().toasts;
      const notice = breakNotice(nextId, change);
      if (notice) {
        nextId++;
        toasts = [...toasts, notice];
        for (const old of toasts.slice(0, Math.max(0, toasts.length - MAX_NOTICES))) dropTimer(old.id);
        toasts = toasts.slice(-MAX_NOTICES);
        runDown(notice.id, NOTICE_LIFETIME_MS);
      }
      let summaryByVm = current().summaryByVm;
      if (change.machineId !== '') {
        const map = new Map(summaryByVm);
        map.set(change.machineId, applyBreakChange(map.get(change.machineId), change));
        summaryByVm = map;
      }
      if (toasts !== current().toasts || summaryByVm !== current().summaryByVm) set({ summaryByVm, toasts });
      void refresh();
    },
    dismiss,
    hold() {
      if (held) return;
      held = true;
      for (const [id, entry] of expiry) {
        timers.clearTimeout(entry.handle);
        expiry.set(id, {
          handle: null,
          startedAt: now(),
          leftMs: Math.max(0, entry.leftMs - (now() - entry.startedAt)),
        });
      }
    },
    release() {
      if (!held) return;
      held = false;
      for (const [id, entry] of [...expiry]) runDown(id, entry.leftMs);
    },
    refresh,
  };
}
