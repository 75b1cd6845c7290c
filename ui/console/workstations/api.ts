// Loading the whole fleet from the service, page by page.
import { apiClient, type ApiClient } from '../../core/api-client';
import { toApiError } from '../../core/api-error';
import type { ServiceMachineRecord } from './workstation';

export const MACHINES_FAILED = 'Failed to load virtual machines.';
export const DEFAULT_PAGE_SIZE = 200;

export interface MachinesPage {
  items: ServiceMachineRecord[];
  totalCount: number;
  pageSize: number;
}

export async function fetchMachinesPage(
  page: number,
  pageSize: number = DEFAULT_PAGE_SIZE,
  client: ApiClient = apiClient,
  signal?: AbortSignal,
): Promise<MachinesPage> {
  const query = new URLSearchParams({ page: String(page), pageSize: String(pageSize) });
  const response = await client.request(`/api/vms?${query.toString()}`, signal ? { signal } : {});
  if (!response.ok) throw await toApiError(response, MACHINES_FAILED);
  const body = (await response.json()) as Partial<MachinesPage> | null;
  return {
    items: Array.isArray(body?.items) ? body.items : [],
    totalCount: typeof body?.totalCount === 'number' ? body.totalCount : 0,
    pageSize: typeof body?.pageSize === 'number' ? body.pageSize : 0,
  };
}

export type PageFetcher = (page: number, pageSize: number) => Promise<MachinesPage>;

/**
 * Every record in the service's order. Pages after the first are requested one
 * after another and the load stops at the first empty page; any failure ends
 * it with that error and nothing fetched so far is kept.
 */
export async function loadWholeFleet(fetchPage: PageFetcher): Promise<ServiceMachineRecord[]> {
  const first = await fetchPage(1, DEFAULT_PAGE_SIZE);
  const size = first.pageSize > 0 ? first.pageSize : DEFAULT_PAGE_SIZE;
  const pages = Math.ceil(Math.max(0, first.totalCount) / size);
  const records = [...first.items];
  for (let page = 2; page <= pages; page++) {
    const next = await fetchPage(page, size);
    if (next.items.length === 0) break;
    records.push(...next.items);
  }
  return records;
}

export function loadFleet(client: ApiClient = apiClient, signal?: AbortSignal): Promise<ServiceMachineRecord[]> {
  return loadWholeFleet((page, size) => fetchMachinesPage(page, size, client, signal));
}
