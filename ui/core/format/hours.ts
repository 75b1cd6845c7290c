// A number of hours, switched to days only for whole days beyond two.
export function formatHours(hours: number): string {
  if (hours <= 48 || hours % 24 !== 0) return `${hours} ${hours === 1 ? 'hour' : 'hours'}`;
  const days = hours / 24;
  return `${days} ${days === 1 ? 'day' : 'days'}`;
}
