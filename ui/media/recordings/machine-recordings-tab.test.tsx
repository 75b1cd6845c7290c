import '@testing-library/jest-dom/vitest';
import { render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { createApiClient } from '../../core/api-client';
import { createCapabilityCache } from '../../core/capabilities';
import { json, routedFetch } from '../../core/testing/fake-fetch';
import { settle } from '../../core/testing/settle';
import { MachineRecordingsTab } from './machine-recordings-tab';

describe("a machine's recordings tab", () => {
  it.each([
    ['with DeleteRecordings the rows can be selected and deleted', ['DeleteRecordings'], 1],
    ['with other capabilities only it is view-only', ['DeleteScreenshots'], 0],
  ])('%s', async (_name, granted, controls) => {
    const fake = routedFetch({
      'GET /api/vms/vm-7/recordings/page': () =>
        json(200, {
          items: [
            { id: 'r1', startedUtc: '2026-12-15T07:00:00Z', durationSeconds: 61, sizeBytes: 10, kind: 'OnDemand' },
          ],
          totalCount: 1,
        }),
    });
    render(
      <MachineRecordingsTab
        vmId="vm-7"
        employeeName="Grace Hopper"
        client={createApiClient({ origin: 'http://service', fetch: fake.fetch })}
        capabilities={createCapabilityCache(async () => granted)}
      />,
    );
    await settle();
    expect(screen.getByText('1m 1s · 10 B')).toBeInTheDocument();
    expect(screen.queryAllByLabelText(/^Delete recording from /)).toHaveLength(controls);
    expect(screen.queryAllByRole('button', { name: 'Save & Clear' })).toHaveLength(controls);
  });
});
