// The console's table: upper-case headers, alternate row tint, optional row
// press, selection and row tints, detail rows, and grouping into sections.
import { Fragment, type ReactNode } from 'react';
import { roleSoftVar, type ColourRole } from '../colour-roles';
import { formatCount } from '../format/numbers';
import { Name } from './name';
import './views.css';

export const TABLE_LOADING = 'Loading…';
export const TABLE_EMPTY = 'Nothing here yet.';

export interface TableColumn<Row> {
  key: string;
  header: string;
  cell(row: Row): ReactNode;
  className?: string;
}

export interface RowGroup<Row> {
  name: string;
  rows: Row[];
}

/** Sections in the order their first row appears. */
export function groupRows<Row>(rows: readonly Row[], groupOf: (row: Row) => string): RowGroup<Row>[] {
  const groups = new Map<string, Row[]>();
  for (const row of rows) {
    const name = groupOf(row);
    const list = groups.get(name);
    if (list) list.push(row);
    else groups.set(name, [row]);
  }
  return [...groups].map(([name, list]) => ({ name, rows: list }));
}

interface Props<Row> {
  /** Names the table for assistive technology. */
  label: string;
  columns: readonly TableColumn<Row>[];
  rows: readonly Row[];
  rowKey(row: Row): string;
  onRowClick?: (row: Row) => void;
  isSelected?: (row: Row) => boolean;
  rowTint?: (row: Row) => ColourRole | null;
  isExpanded?: (row: Row) => boolean;
  renderDetail?: (row: Row) => ReactNode;
  groupOf?: (row: Row) => string;
  /** Shows the loading row in place of the rows. */
  loading?: boolean;
  emptyText?: string;
  footer?: ReactNode;
}

export function DataTable<Row>(props: Props<Row>) {
  const {
    label,
    columns,
    rows,
    rowKey,
    onRowClick,
    isSelected,
    rowTint,
    isExpanded,
    renderDetail,
    groupOf,
    loading,
    emptyText,
    footer,
  } = props;
  const span = columns.length;

  const renderRow = (row: Row, index: number) => {
    const selected = isSelected?.(row) ?? false;
    const tint = rowTint?.(row) ?? null;
    const classes = [
      'vt-table__row',
      index % 2 === 1 ? 'vt-table__row--alt' : '',
      selected ? 'vt-table__row--selected' : '',
      onRowClick ? 'vt-table__row--pressable' : '',
    ]
      .filter(Boolean)
      .join(' ');
    const expanded = renderDetail !== undefined && (isExpanded?.(row) ?? false);
    return (
      <Fragment key={rowKey(row)}>
        <tr
          className={classes}
          style={tint ? { background: roleSoftVar(tint) } : undefined}
          aria-selected={isSelected ? selected : undefined}
          tabIndex={onRowClick ? 0 : undefined}
          onClick={onRowClick ? () => onRowClick(row) : undefined}
          onKeyDown={
            onRowClick
              ? (event) => {
                  if (event.target !== event.currentTarget) return;
                  if (event.key === 'Enter' || event.key === ' ') {
                    event.preventDefault();
                    onRowClick(row);
                  }
                }
              : undefined
          }
        >
          {columns.map((column) => (
            <td key={column.key} className={column.className}>
              {column.cell(row)}
            </td>
          ))}
        </tr>
        {expanded && renderDetail && (
          <tr className="vt-table__detail">
            <td colSpan={span}>{renderDetail(row)}</td>
          </tr>
        )}
      </Fragment>
    );
  };

  let body: ReactNode;
  if (loading) {
    body = (
      <tr className="vt-table__message">
        <td colSpan={span}>{TABLE_LOADING}</td>
      </tr>
    );
  } else if (rows.length === 0) {
    body = (
      <tr className="vt-table__message">
        <td colSpan={span}>{emptyText ?? TABLE_EMPTY}</td>
      </tr>
    );
  } else if (groupOf) {
    body = groupRows(rows, groupOf).map((group) => (
      <Fragment key={`group-${group.name}`}>
        <tr className="vt-table__group">
          <th colSpan={span} scope="colgroup">
            <Name>{group.name}</Name> · {formatCount(group.rows.length)}
          </th>
        </tr>
        {group.rows.map(renderRow)}
      </Fragment>
    ));
  } else {
    body = rows.map(renderRow);
  }

  return (
    <div className="vt-table-wrap">
      <table className="vt-table" aria-label={label} aria-busy={loading || undefined}>
        <thead>
          <tr>
            {columns.map((column) => (
              <th key={column.key} scope="col" className={column.className}>
                {column.header}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>{body}</tbody>
      </table>
      {footer !== undefined && <p className="vt-table__footer">{footer}</p>}
    </div>
  );
}
