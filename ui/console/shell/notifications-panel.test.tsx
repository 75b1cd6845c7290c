import { render } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { NotificationsBell, PanelContent } from './notifications-panel';
import { buildNotifications, panelBody, type NotificationInputs } from './notifications';
import { fireEvent, screen } from '@testing-library/react';
import { machineFixture } from '../workstations/machine-fixture';
import { notificationInputs } from './notification-inputs-fixture';

const RLO_NAME = '\u202Erlo-leak';

const machine = machineFixture;

const inputs = notificationInputs;

/** Every name of the body sits in its own isolating element, with only plain words between them. */
function isolatedNames(body: Element): string[] {
  for (const child of body.childNodes) {
    if (child.nodeType === Node.ELEMENT_NODE) expect((child as Element).tagName).toBe('BDI');
  }
  return [...body.querySelectorAll('bdi')].map((element) => element.textContent ?? '');
}

function drawnBody(patch: Partial<NotificationInputs>, kind: string): Element {
  const items = buildNotifications(inputs(patch));
  const { container } = render(<PanelContent body={panelBody(null, false, patch.machines?.length ?? 0, items)} />);
  const body = container.querySelector(`[data-kind="${kind}"] .vt-note__body`);
  expect(body).not.toBeNull();
  return body as Element;
}

describe('names in the notifications panel', () => {
  it('a right-to-left override in one machine name does not reach the name after it', () => {
    const machines = [
      machine('a', { name: RLO_NAME, status: 'UpdateRequired' }),
      machine('b', { name: 'zz-after-rlo', status: 'UpdateRequired' }),
    ];
    const body = drawnBody({ machines }, 'agentUpdate');
    expect(body.textContent).toBe(`${RLO_NAME}, zz-after-rlo`);
    expect(isolatedNames(body)).toEqual([RLO_NAME, 'zz-after-rlo']);
  });

  const fleet = [
    machine('a', { name: 'PC-1', employeeName: '\u202Eאבי כהן', status: 'Error' }),
    machine('b', { name: '\u202BPC-2', employeeName: '', status: 'Offline' }),
  ];
  it.each([
    ['tamper lockouts', { tamperLockouts: [{ machineId: 'a', employeeName: '' }] }, 'tamperLockout', ['\u202Eאבי כהן']],
    [
      'pending installs: process and machine',
      { pendingInstalls: [{ machineId: 'b', employeeName: '', processName: '\u202Esetup.exe' }] },
      'installPending',
      ['\u202Esetup.exe', '\u202BPC-2'],
    ],
    [
      'pending transfers: file, site and machine',
      { pendingTransfers: [{ machineId: 'a', employeeName: '', fileName: 'a\u202E.zip', site: '\u202Bexample.org' }] },
      'fileTransferPending',
      ['a\u202E.zip', '\u202Bexample.org', '\u202Eאבי כהן'],
    ],
    [
      'maintenance',
      { maintenance: [{ machineId: 'x', employeeName: '\u202Eout-of-fleet' }] },
      'maintenanceMode',
      ['\u202Eout-of-fleet'],
    ],
    ['machines reporting an error', {}, 'vmError', ['PC-1']],
    ['machines not reporting', {}, 'vmSilent', ['\u202BPC-2']],
  ] as [string, Partial<NotificationInputs>, string, string[]][])('%s', (_name, patch, kind, names) => {
    const body = drawnBody({ machines: fleet, ...patch }, kind);
    expect(isolatedNames(body)).toEqual(names);
  });

  it('breaks and failed captures name their machines in isolation too', () => {
    const machines = [
      machine('a', { name: 'PC-1', employeeName: '\u202Eover', status: 'Online' }),
      machine('b', {
        name: 'PC-2',
        employeeName: '\u202Eaway',
        status: 'Online',
        captureState: 'CaptureFailed',
        captureDetail: 'Desktop locked',
      }),
    ];
    const breaks = new Map([
      ['a', { onBreak: true, activeBreakIsOverstay: true }],
      ['b', { onBreak: true, activeBreakIsOverstay: false }],
    ]);
    expect(isolatedNames(drawnBody({ machines, breaks }, 'breakOverstay'))).toEqual(['\u202Eover']);
    expect(isolatedNames(drawnBody({ machines, breaks }, 'breakActive'))).toEqual(['\u202Eaway']);
    expect(isolatedNames(drawnBody({ machines, breaks }, 'captureFailed'))).toEqual(['PC-2']);
  });
});

describe('the bell', () => {
  it('opens the panel with the isolated names', () => {
    const machines = [
      machine('a', { name: RLO_NAME, status: 'UpdateRequired' }),
      machine('b', { name: 'zz-after-rlo', status: 'UpdateRequired' }),
    ];
    const items = buildNotifications(inputs({ machines }));
    render(<NotificationsBell items={items} body={panelBody(null, false, 2, items)} />);
    fireEvent.click(screen.getByRole('button', { name: '1 notification' }));
    const body = screen.getByRole('dialog', { name: 'Notifications' }).querySelector('.vt-note__body') as Element;
    expect(isolatedNames(body)).toEqual([RLO_NAME, 'zz-after-rlo']);
  });
});
