// The page's toolbar: the pager, tiles per page and "Equal grid" in the grid
// view, and the switch between the grid and the tabs.
import { pagerText, TILES_PER_PAGE_CHOICES, type TilesPerPage } from './grid-paging';

export type MonitoringView = 'grid' | 'tabs';

export interface GridControls {
  pageIndex: number;
  pageCount: number;
  total: number;
  pagerShown: boolean;
  perPage: TilesPerPage;
  equalGrid: boolean;
  goToPage(index: number): void;
  choosePerPage(perPage: TilesPerPage): void;
  setEqualGrid(on: boolean): void;
}

interface Props {
  view: MonitoringView;
  chooseView(view: MonitoringView): void;
  grid: GridControls;
}

export function MonitoringToolbar({ view, chooseView, grid }: Props) {
  return (
    <div className="vt-monitoring-toolbar">
      {view === 'grid' && (
        <>
          {grid.pagerShown && (
            <div className="vt-monitoring-pager" role="group" aria-label="Pages">
              <button
                type="button"
                className="vt-button vt-button--small"
                aria-label="Previous page"
                disabled={grid.pageIndex === 0}
                onClick={() => grid.goToPage(grid.pageIndex - 1)}
              >
                ‹
              </button>
              <span className="vt-monitoring-pager__text" aria-live="polite">
                {pagerText(grid.pageIndex, grid.perPage, grid.total)}
              </span>
              <button
                type="button"
                className="vt-button vt-button--small"
                aria-label="Next page"
                disabled={grid.pageIndex >= grid.pageCount - 1}
                onClick={() => grid.goToPage(grid.pageIndex + 1)}
              >
                ›
              </button>
            </div>
          )}
          <div className="vt-monitoring-segments" role="group" aria-label="Tiles per page">
            {TILES_PER_PAGE_CHOICES.map((choice) => (
              <button
                key={choice}
                type="button"
                className="vt-monitoring-segment"
                aria-pressed={grid.perPage === choice}
                onClick={() => grid.choosePerPage(choice)}
              >
                {choice}
              </button>
            ))}
          </div>
          {grid.perPage === 5 && (
            <button
              type="button"
              className="vt-monitoring-segment vt-monitoring-toggle"
              aria-pressed={grid.equalGrid}
              onClick={() => grid.setEqualGrid(!grid.equalGrid)}
            >
              Equal grid
            </button>
          )}
        </>
      )}
      <div className="vt-monitoring-segments vt-monitoring-switch" role="group" aria-label="View">
        {(['grid', 'tabs'] as const).map((choice) => (
          <button
            key={choice}
            type="button"
            className="vt-monitoring-segment"
            aria-pressed={view === choice}
            onClick={() => chooseView(choice)}
          >
            {choice === 'grid' ? 'Grid' : 'Tabs'}
          </button>
        ))}
      </div>
    </div>
  );
}
