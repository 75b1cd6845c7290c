// How the visible tiles are laid out on a page of the grid.
export type TileLayout = 'featured' | 'single' | 'columns';

/** The narrowest a tile of the equal columns may be, in pixels. */
export const MIN_TILE_WIDTH = 280;

export function tileLayout(perPage: number, equalGrid: boolean, onPage: number): TileLayout {
  if (perPage === 5 && !equalGrid && onPage === 5) return 'featured';
  if (perPage === 1) return 'single';
  return 'columns';
}

/** Whether the tile at this position is drawn large. */
export function isLargeTile(layout: TileLayout, position: number): boolean {
  if (layout === 'single') return true;
  return layout === 'featured' && position < 2;
}
