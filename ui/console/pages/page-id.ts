/** The console's pages; each has one row in the page manifest. */
export type PageId =
  | 'dashboard'
  | 'live'
  | 'vms'
  | 'employees'
  | 'messages'
  | 'recordings'
  | 'screenshots'
  | 'security'
  | 'logs'
  | 'analytics'
  | 'admins'
  | 'policies'
  | 'varneldns'
  | 'settings';
