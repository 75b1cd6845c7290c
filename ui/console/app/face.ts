export type Face = 'console' | 'employee' | 'stream';

/** Which face a window shows, decided once from its own address. */
export function faceForAddress(address: string): Face {
  const url = new URL(address);
  const view = url.searchParams.get('view');
  if (view === 'stream') return 'stream';
  if (url.pathname.replace(/\/+$/, '').endsWith('/employee') || view === 'employee') return 'employee';
  return 'console';
}
