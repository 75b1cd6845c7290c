// One glass panel of the workspace: a title, an optional options menu, its content.
import { useId, type ReactNode } from 'react';
import { OptionsMenu, type MenuAction } from './options-menu';

interface Props {
  title: ReactNode;
  menu?: { name: string; actions: readonly MenuAction[] };
  aside?: ReactNode;
  className?: string;
  children: ReactNode;
}

export function WorkspacePanel({ title, menu, aside, className, children }: Props) {
  const titleId = useId();
  return (
    <section className={`ws-panel${className ? ` ${className}` : ''}`} aria-labelledby={titleId}>
      <header className="ws-panel__head">
        <h2 className="ws-panel__title" id={titleId}>
          {title}
        </h2>
        {aside}
        {menu && <OptionsMenu name={menu.name} actions={menu.actions} />}
      </header>
      {children}
    </section>
  );
}
