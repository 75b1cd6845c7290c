// Whole numbers with digit grouping, the same in every locale: the console is English.
const grouped = new Intl.NumberFormat('en-US', { maximumFractionDigits: 0 });

export function formatCount(value: number): string {
  return grouped.format(value);
}
