// The screenshots of one local day on the shown page.
import type { ScreenshotDay, ScreenshotSample } from './api';
import { longDate } from './date-range';
import { GroupCheckBox } from '../../core/views/group-check-box';
import { checkState } from './page-load';
import { dayCountLine, type DaySection as Section } from './screenshot-days';
import type { ScreenshotServices } from './screenshot-services';
import { ScreenshotTile } from './screenshot-tile';

interface Props {
  section: Section;
  days: readonly ScreenshotDay[];
  canDelete: boolean;
  selected: ReadonlySet<string>;
  services: Pick<ScreenshotServices, 'client' | 'imageUrls'>;
  onOpen(id: string): void;
  onToggle(id: string): void;
  onToggleGroup(ids: readonly string[]): void;
  onDelete(sample: ScreenshotSample): void;
  onDeleteDay(date: string): void;
}

export function DaySection({
  section,
  days,
  canDelete,
  selected,
  services,
  onOpen,
  onToggle,
  onToggleGroup,
  onDelete,
  onDeleteDay,
}: Props) {
  const day = longDate(section.date);
  const ids = section.samples.map((sample) => sample.id);
  return (
    <section className="vt-shots__day" aria-label={day}>
      <header className="vt-shots__day-head">
        {canDelete && (
          <GroupCheckBox
            className="vt-shots__check"
            label={`Select screenshots shown from ${day}`}
            state={checkState(selected, ids)}
            onToggle={() => onToggleGroup(ids)}
          />
        )}
        <h4 className="vt-shots__day-title">{day}</h4>
        <span className="vt-shots__day-count">{dayCountLine(section.date, section.samples.length, days)}</span>
        {canDelete && (
          <button
            type="button"
            className="vt-button vt-button--danger vt-button--small vt-shots__day-delete"
            onClick={() => onDeleteDay(section.date)}
          >
            Delete all from this day
          </button>
        )}
      </header>
      <ul className="vt-shots__grid">
        {section.samples.map((sample) => (
          <ScreenshotTile
            key={sample.id}
            sample={sample}
            canDelete={canDelete}
            selected={selected.has(sample.id)}
            services={services}
            onOpen={onOpen}
            onToggle={onToggle}
            onDelete={onDelete}
          />
        ))}
      </ul>
    </section>
  );
}
