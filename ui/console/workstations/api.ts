// Loading the whole fleet from the service, page by page.
import { apiClient, type ApiClient } from '../../core/api-client';
import { member } from '../../core/request/fields';
import { callForJson } from '../../core/request/service-call';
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
  const body = await callForJson(client, `/api/vms?${query.toString()}`, MACHINES_FAILED, { signal, withCode: true });
  const items = member(body, 'items');
  const total = member(body, 'totalCount');
  const size = member(body, 'pageSize');
  return {
    items: Array.isArray(items) ? (items as ServiceMachineRecord[]) : [],
    totalCount: typeof total === 'number' ? total : 0,
    pageSize: typeof size === 'number' ? size : 0,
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
