import { fireEvent, render, screen, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import type { ColourRole } from '../colour-roles';
import { DataTable, groupRows, type TableColumn } from './data-table';

interface Row {
  id: string;
  name: string;
  team: string;
}

const rows: Row[] = [
  { id: '1', name: 'Ana', team: 'Sales' },
  { id: '2', name: 'Bo', team: 'Finance' },
  { id: '3', name: 'Cy', team: 'Sales' },
];

const columns: TableColumn<Row>[] = [
  { key: 'name', header: 'Name', cell: (row) => row.name },
  { key: 'team', header: 'Team', cell: (row) => row.team },
];

function bodyRows(): string[] {
  const table = screen.getByRole('table');
  return [...table.querySelectorAll('tbody tr')].map((tr) => tr.textContent ?? '');
}

describe('grouping rows', () => {
  it.each([
    ['first-seen order', rows, ['Sales:1,3', 'Finance:2']],
    ['one group', rows.slice(0, 1), ['Sales:1']],
    ['no rows', [], []],
  ])('%s', (_name, input, expected) => {
    expect(groupRows(input, (row) => row.team).map((g) => `${g.name}:${g.rows.map((r) => r.id).join(',')}`)).toEqual(
      expected,
    );
  });
});

describe('table', () => {
  it('shows headers and rows with alternate tint', () => {
    render(<DataTable label="People" columns={columns} rows={rows} rowKey={(r) => r.id} />);
    expect(screen.getAllByRole('columnheader').map((th) => th.textContent)).toEqual(['Name', 'Team']);
    expect(bodyRows()).toEqual(['AnaSales', 'BoFinance', 'CySales']);
    const trs = [...screen.getByRole('table').querySelectorAll('tbody tr')];
    expect(trs.map((tr) => tr.classList.contains('vt-table__row--alt'))).toEqual([false, true, false]);
  });

  it.each([
    ['loading', { loading: true }, rows, 'Loading…'],
    ['loading with no rows', { loading: true }, [], 'Loading…'],
    ["empty with the page's text", { emptyText: 'No recordings match.' }, [], 'No recordings match.'],
    ['empty without one', {}, [], 'Nothing here yet.'],
  ])('%s shows one message row', (_name, extra, list, text) => {
    render(<DataTable label="People" columns={columns} rows={list} rowKey={(r) => r.id} {...extra} />);
    expect(bodyRows()).toEqual([text]);
  });

  it('groups rows under "name · count" headings in first-seen order', () => {
    render(<DataTable label="People" columns={columns} rows={rows} rowKey={(r) => r.id} groupOf={(r) => r.team} />);
    expect(bodyRows()).toEqual(['Sales · 2', 'AnaSales', 'CySales', 'Finance · 1', 'BoFinance']);
  });

  it('isolates a group name from the count after it', () => {
    const name = '\u202Eצוות';
    render(
      <DataTable
        label="People"
        columns={columns}
        rows={[{ id: '1', name: 'Ana', team: name }]}
        rowKey={(r) => r.id}
        groupOf={(r) => r.team}
      />,
    );
    const heading = screen.getByRole('columnheader', { name: `${name} · 1` });
    expect([...heading.querySelectorAll('bdi')].map((bdi) => bdi.textContent)).toEqual([name]);
  });

  it('reports row presses by click and by keyboard', () => {
    const onRowClick = vi.fn();
    render(<DataTable label="People" columns={columns} rows={rows} rowKey={(r) => r.id} onRowClick={onRowClick} />);
    const row = screen.getByText('Bo').closest('tr') as HTMLElement;
    fireEvent.click(row);
    fireEvent.keyDown(row, { key: 'Enter' });
    fireEvent.keyDown(row, { key: ' ' });
    fireEvent.keyDown(row, { key: 'a' });
    expect(onRowClick.mock.calls.map(([r]) => (r as Row).id)).toEqual(['2', '2', '2']);
  });

  it('marks selected rows and tints rows by colour role', () => {
    render(
      <DataTable
        label="People"
        columns={columns}
        rows={rows}
        rowKey={(r) => r.id}
        isSelected={(r) => r.id === '1'}
        rowTint={(r): ColourRole | null => (r.id === '3' ? 'red' : null)}
      />,
    );
    const [first, second, third] = [...screen.getByRole('table').querySelectorAll('tbody tr')] as HTMLElement[];
    expect(first?.getAttribute('aria-selected')).toBe('true');
    expect(first?.classList.contains('vt-table__row--selected')).toBe(true);
    expect(second?.getAttribute('aria-selected')).toBe('false');
    expect(third?.style.background).toBe('var(--red-soft)');
    expect(second?.style.background).toBe('');
  });

  it('shows the detail row under expanded rows only', () => {
    render(
      <DataTable
        label="People"
        columns={columns}
        rows={rows}
        rowKey={(r) => r.id}
        isExpanded={(r) => r.id === '2'}
        renderDetail={(r) => <span>Details of {r.name}</span>}
      />,
    );
    expect(bodyRows()).toEqual(['AnaSales', 'BoFinance', 'Details of Bo', 'CySales']);
    const detail = screen.getByText('Details of Bo').closest('td');
    expect(detail?.colSpan).toBe(2);
  });

  it('shows the footer line', () => {
    render(<DataTable label="People" columns={columns} rows={rows} rowKey={(r) => r.id} footer="3 people" />);
    expect(screen.getByText('3 people')).toBeTruthy();
    expect(within(screen.getByRole('table')).queryByText('3 people')).toBeNull();
  });
});
