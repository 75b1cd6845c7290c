// The service calls of activity, analytics and reports. Each wrapper raises the
// service's message, else its own fixed failure text.
import { readActivitySplit, type ActivitySplit } from '../../core/activity-split';
import { apiClient } from '../../core/api-client';
import { isApiError } from '../../core/api-error';
import { finiteNumber, member, positiveNumber as seconds, records, text, textOrNone } from '../../core/request/fields';
import { callService, type RequestClient } from '../../core/request/service-call';

export const ANALYTICS_FAILED = 'Failed to load analytics.';
export const ACTIVITY_FAILED = 'Failed to load activity.';
export const SCREENSHOT_FAILED = 'Failed to load the screenshot.';
export const RULES_FAILED = 'Failed to load categorisation rules.';
export const CREATE_RULE_FAILED = 'Failed to create the rule.';
export const DELETE_RULE_FAILED = 'Failed to delete the rule.';
export const REPORT_FAILED = 'Failed to load the report.';
export const GENERATE_FAILED = 'Failed to generate the report.';

export type Client = RequestClient;

export type Category = 'Productive' | 'Neutral' | 'Unproductive' | 'Unknown';
export type RuleCategory = Exclude<Category, 'Unknown'>;
export type RuleField = 'Application' | 'WindowTitle' | 'Url';

export interface ApplicationTime {
  applicationName: string;
  totalSeconds: number;
}

export interface ActivitySummary extends ActivitySplit {
  topApplications: ApplicationTime[];
}

export interface ActivitySample {
  id: string;
  capturedUtc: string;
  applicationName: string;
  windowTitle: string | null;
  url: string | null;
  taskLabel: string | null;
  category: Category;
  durationSeconds: number;
  screenshotRef: string | null;
}

export interface SamplePage {
  items: ActivitySample[];
  totalCount: number;
}

export interface CategoryRule {
  id: string;
  field: RuleField;
  pattern: string;
  category: RuleCategory;
  priority: number;
}

export interface NewRule {
  field: RuleField;
  pattern: string;
  category: RuleCategory;
  priority: number;
}

export interface DayReport {
  model: string;
  narrative: string;
  totalSeconds: number;
  productiveSeconds: number;
  neutralSeconds: number;
  unproductiveSeconds: number;
  breakCount: number;
  breakSeconds: number;
  topApps: { name: string; seconds: number }[];
  topSites: { host: string; seconds: number }[];
  taskHighlights: string[];
  generatedUtc: string;
}

const CATEGORIES: readonly Category[] = ['Productive', 'Neutral', 'Unproductive', 'Unknown'];
const FIELDS: readonly RuleField[] = ['Application', 'WindowTitle', 'Url'];

function category(value: unknown): Category {
  return CATEGORIES.find((c) => c === value) ?? 'Unknown';
}

export interface SummaryQuery {
  vmId: string | null;
  fromUtc: string;
  toUtc: string;
  topApplications: number;
}

/** GET /api/activity/summary for the fleet (no vmId) or one machine. */
export async function fetchSummary(
  q: SummaryQuery,
  client: Client = apiClient,
  signal?: AbortSignal,
): Promise<ActivitySummary> {
  const query = new URLSearchParams();
  if (q.vmId) query.set('vmId', q.vmId);
  query.set('fromUtc', q.fromUtc);
  query.set('toUtc', q.toUtc);
  query.set('topApplications', String(q.topApplications));
  const body = await (
    await callService(client, `/api/activity/summary?${query.toString()}`, ANALYTICS_FAILED, { signal })
  ).object();
  return {
    ...readActivitySplit(body),
    topApplications: records(body.topApplications).map((a) => ({
      applicationName: text(a.applicationName),
      totalSeconds: seconds(a.totalSeconds),
    })),
  };
}

export interface SampleQuery {
  vmId: string;
  category: Category | null;
  page: number;
  pageSize: number;
}

/** GET /api/activity: one page of a machine's samples, newest first. */
export async function fetchSamples(
  q: SampleQuery,
  client: Client = apiClient,
  signal?: AbortSignal,
): Promise<SamplePage> {
  const query = new URLSearchParams({ vmId: q.vmId });
  if (q.category) query.set('category', q.category);
  query.set('page', String(q.page));
  query.set('pageSize', String(q.pageSize));
  const body = await (
    await callService(client, `/api/activity?${query.toString()}`, ACTIVITY_FAILED, { signal })
  ).object();
  return {
    totalCount: seconds(body.totalCount),
    items: records(body.items).map((s) => ({
      id: text(s.id),
      capturedUtc: text(s.capturedUtc),
      applicationName: text(s.applicationName),
      windowTitle: textOrNone(s.windowTitle),
      url: textOrNone(s.url),
      taskLabel: textOrNone(s.taskLabel),
      category: category(s.category),
      durationSeconds: finiteNumber(s.durationSeconds),
      screenshotRef: textOrNone(s.screenshotRef),
    })),
  };
}

/** The task screenshot's bytes, through the API client (the token cannot ride on a plain src). */
export async function fetchTaskScreenshot(
  ref: string,
  client: Client = apiClient,
  signal?: AbortSignal,
): Promise<Blob> {
  const reply = await callService(client, `/api/activity/screenshots/${encodeURIComponent(ref)}`, SCREENSHOT_FAILED, {
    signal,
  });
  const bytes = await reply.bytes();
  return new Blob([bytes], { type: reply.response.headers.get('Content-Type') ?? 'image/jpeg' });
}

function rule(r: unknown): CategoryRule {
  const field = FIELDS.find((f) => f === member(r, 'field')) ?? 'Application';
  const c = category(member(r, 'category'));
  return {
    id: text(member(r, 'id')),
    field,
    pattern: text(member(r, 'pattern')),
    category: c === 'Unknown' ? 'Neutral' : c,
    priority: finiteNumber(member(r, 'priority')),
  };
}

export async function fetchRules(client: Client = apiClient, signal?: AbortSignal): Promise<CategoryRule[]> {
  const list = await (await callService(client, '/api/activity-category-rules', RULES_FAILED, { signal })).array();
  return records(list).map(rule);
}

export async function createRule(input: NewRule, client: Client = apiClient): Promise<CategoryRule> {
  const reply = await callService(client, '/api/activity-category-rules', CREATE_RULE_FAILED, {
    method: 'POST',
    body: JSON.stringify(input),
  });
  return rule(await reply.object());
}

export async function deleteRule(ruleId: string, client: Client = apiClient): Promise<void> {
  await callService(client, `/api/activity-category-rules/${encodeURIComponent(ruleId)}`, DELETE_RULE_FAILED, {
    method: 'DELETE',
  });
}

function report(body: unknown): DayReport {
  return {
    model: text(member(body, 'model')),
    narrative: text(member(body, 'narrative')),
    totalSeconds: seconds(member(body, 'totalSeconds')),
    productiveSeconds: seconds(member(body, 'productiveSeconds')),
    neutralSeconds: seconds(member(body, 'neutralSeconds')),
    unproductiveSeconds: seconds(member(body, 'unproductiveSeconds')),
    breakCount: seconds(member(body, 'breakCount')),
    breakSeconds: seconds(member(body, 'breakSeconds')),
    topApps: records(member(body, 'topApps')).map((a) => ({ name: text(a.name), seconds: seconds(a.seconds) })),
    topSites: records(member(body, 'topSites')).map((s) => ({ host: text(s.host), seconds: seconds(s.seconds) })),
    taskHighlights: (() => {
      const list = member(body, 'taskHighlights');
      return Array.isArray(list) ? list.filter((t): t is string => typeof t === 'string') : [];
    })(),
    generatedUtc: text(member(body, 'generatedUtc')),
  };
}

const reportPath = (vmId: string, rest: string) => `/api/vms/${encodeURIComponent(vmId)}/reports/${rest}`;

/** The day's report, or null when none has been generated (404). */
export async function fetchReport(
  vmId: string,
  day: string,
  client: Client = apiClient,
  signal?: AbortSignal,
): Promise<DayReport | null> {
  try {
    const reply = await callService(client, reportPath(vmId, encodeURIComponent(day)), REPORT_FAILED, {
      signal,
      withCode: true,
    });
    return report(await reply.object());
  } catch (error) {
    if (isApiError(error) && error.status === 404) return null;
    throw error;
  }
}

export async function generateReport(vmId: string, day: string, client: Client = apiClient): Promise<DayReport> {
  const reply = await callService(client, reportPath(vmId, 'generate'), GENERATE_FAILED, {
    method: 'POST',
    body: JSON.stringify({ date: day }),
  });
  return report(await reply.object());
}
