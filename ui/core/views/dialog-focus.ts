// Keeping the focus inside an open dialog. A dialog's own work disables or
// removes the control that has the focus (a busy button, a confirmation row
// that goes away after a refusal); browsers then drop the focus to the page
// body, where Escape and Tab no longer reach the dialog. The dialog takes it
// back instead: it waits on itself while the work runs, then moves to the
// failure that appeared, or back to the control, or to the first control.
import { useEffect, type RefObject } from 'react';

const FOCUSABLE =
  'a[href], button:not([disabled]), input:not([disabled]), textarea:not([disabled]), select:not([disabled]), [tabindex]:not([tabindex="-1"])';

export function focusables(root: HTMLElement): HTMLElement[] {
  return [...root.querySelectorAll<HTMLElement>(FOCUSABLE)].filter((element) => !element.closest('[inert]'));
}

/** The next (or previous) control in document order from an element that is not one. */
export function neighbour(list: readonly HTMLElement[], from: Element, backwards: boolean): HTMLElement | undefined {
  const before = (element: HTMLElement) =>
    (element.compareDocumentPosition(from) & Node.DOCUMENT_POSITION_FOLLOWING) !== 0;
  if (backwards) return list.filter(before).at(-1) ?? list.at(-1);
  return list.find((element) => element !== from && !before(element)) ?? list[0];
}

function alertTexts(root: HTMLElement): Map<Element, string> {
  const texts = new Map<Element, string>();
  for (const alert of root.querySelectorAll('[role="alert"]')) texts.set(alert, alert.textContent ?? '');
  return texts;
}

/** The newest failure line that was not there (with this text) before. */
function newAlert(root: HTMLElement, before: ReadonlyMap<Element, string>): HTMLElement | null {
  const alerts = [...root.querySelectorAll<HTMLElement>('[role="alert"]')];
  for (let i = alerts.length - 1; i >= 0; i--) {
    const alert = alerts[i] as HTMLElement;
    const text = alert.textContent ?? '';
    if (text.trim() !== '' && before.get(alert) !== text) return alert;
  }
  return null;
}

function focusAlert(alert: HTMLElement): void {
  // Reachable by script only: the line is read, not a stop on the Tab path.
  if (!alert.hasAttribute('tabindex')) alert.tabIndex = -1;
  alert.focus();
}

function isTopmost(root: HTMLElement): boolean {
  const open = document.querySelectorAll('[aria-modal="true"]');
  return open[open.length - 1] === root;
}

export function useFocusKeptInside(dialog: RefObject<HTMLElement | null>): void {
  useEffect(() => {
    const root = dialog.current;
    if (!root) return;
    // While the work runs: the control the focus left and the failure lines seen then.
    let waiting: { from: HTMLElement; alerts: Map<Element, string> } | null = null;

    const settle = () => {
      if (!root.isConnected || !isTopmost(root)) return;
      const active = document.activeElement;
      if (active instanceof HTMLElement && active !== root && root.contains(active) && active.matches(':disabled')) {
        waiting = { from: active, alerts: alertTexts(root) };
        root.focus();
        return;
      }
      const lost = active === null || active === document.body || !active.isConnected;
      if (waiting !== null && (active === root || lost)) {
        const alert = newAlert(root, waiting.alerts);
        if (alert) {
          waiting = null;
          focusAlert(alert);
          return;
        }
        const { from } = waiting;
        if (from.isConnected && root.contains(from) && !from.matches(':disabled')) {
          waiting = null;
          from.focus();
          return;
        }
        if (from.isConnected && root.contains(from)) {
          if (lost) root.focus();
          return;
        }
        waiting = null;
      }
      if (!lost) return;
      const alert = newAlert(root, new Map());
      if (alert) focusAlert(alert);
      else (focusables(root)[0] ?? root).focus();
    };

    const observer = new MutationObserver(settle);
    observer.observe(root, {
      subtree: true,
      childList: true,
      characterData: true,
      attributes: true,
      attributeFilter: ['disabled'],
    });
    // A focus that leaves for nowhere is looked at once the browser has settled it.
    let timer: ReturnType<typeof setTimeout> | undefined;
    const onFocusOut = (event: FocusEvent) => {
      if (event.relatedTarget !== null) return;
      clearTimeout(timer);
      timer = setTimeout(settle, 0);
    };
    root.addEventListener('focusout', onFocusOut);
    return () => {
      observer.disconnect();
      clearTimeout(timer);
      root.removeEventListener('focusout', onFocusOut);
    };
  }, [dialog]);
}
