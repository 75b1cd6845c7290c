// The page area of a page this version does not have yet: its title and one calm line.
import type { ConsolePageProps } from '../signed-in/console-page';

export const NOT_AVAILABLE_YET = 'This page is not available in this version yet.';

export function UnbuiltPage({ title }: ConsolePageProps) {
  return (
    <section className="vt-unbuilt-page">
      <h2 className="vt-page__heading">{title}</h2>
      <p className="vt-unbuilt-page__line">{NOT_AVAILABLE_YET}</p>
    </section>
  );
}
