import '@testing-library/jest-dom/vitest';
import { act, fireEvent, screen, within } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import type { ServiceMachineRecord } from '../../console/workstations/workstation';
import { fakeInputChannel, fakeLiveView, mediaStream, fakeTalk, ticketOf } from './fake-stream-services';
import { advance, button, flush, open, watching, withFakePlayback } from './stream-window-testing';

const play = withFakePlayback();

function record(over: Partial<ServiceMachineRecord> = {}): ServiceMachineRecord {
  return {
    id: 'vm-1',
    employeeName: 'Ada Lovelace',
    department: 'Ops',
    name: 'PC-1',
    vmCode: 'VM-1',
    tailscaleAddress: '100.64.0.1',
    operatingSystem: 'Windows 11',
    agentVersion: '2.4.1',
    status: 'Online',
    enrollmentState: 'Enrolled',
    ...over,
  };
}

const menuButton = (kind: 'quality' | 'displays') =>
  document.querySelector(`[data-menu="${kind}"] > button`) as HTMLButtonElement;
const video = () => screen.getByTestId('stream-video') as HTMLVideoElement;

describe('opening the window', () => {
  it('an address without a workstation shows only the notice and asks for nothing', async () => {
    const fake = open({ address: 'http://app/?view=stream&vmName=PC-1' });
    await flush();
    expect(document.body).toHaveTextContent(/^No VM specified for this view\.$/);
    expect(fake.services.createController).not.toHaveBeenCalled();
    expect(fake.services.loadWorkstations).not.toHaveBeenCalled();
    expect(fake.services.tabChannel).not.toHaveBeenCalled();
  });

  it.each([
    ['inside the desktop host', { insideHost: true }],
    ['in a browser without WebRTC', { webRtc: false }],
  ])('%s: no ticket, a plain notice and a way to the browser and back', async (_name, where) => {
    const fake = open(where);
    await flush();
    expect(fake.services.createController).not.toHaveBeenCalled();
    expect(fake.session.requests).toEqual([]);
    expect(screen.getByRole('heading')).toHaveTextContent("Live video can't play in this window");
    fireEvent.click(button('Open in Browser'));
    expect(fake.services.openWindow).toHaveBeenCalledWith(
      'https://console.varnel.test/console?view=stream&vmId=vm-1&vmName=PC-1&employee=Ada%20Lovelace',
      '_blank',
      'noopener,noreferrer',
    );
    fireEvent.click(button('Back to Console'));
    expect(fake.services.navigate).toHaveBeenCalledWith('http://app/console');
  });

  it("titles the window, asks for a ticket at the service's own display and quality, and waits", async () => {
    const fake = open();
    await flush();
    expect(fake.services.setTitle).toHaveBeenCalledWith('Live — PC-1 · VarnelTeam');
    expect(fake.session.requests).toEqual([[null, null]]);
    expect(screen.getByText('Requesting stream authorization…')).toBeInTheDocument();
    expect(screen.getByText('Not connected')).toBeInTheDocument();
    expect(screen.queryByText('LIVE')).toBeNull();
  });

  it('a refused ticket shows "Not authorized" with its reason; Retry asks again and logs nothing', async () => {
    const fake = open();
    await flush();
    act(() => fake.session.deny('Not authorized to view this VM.'));
    expect(screen.getByText('Not authorized')).toBeInTheDocument();
    expect(screen.getByText('Not authorized to view this VM.')).toBeInTheDocument();
    fireEvent.click(button('Retry'));
    expect(fake.session.requests).toEqual([
      [null, null],
      [null, 'Balanced'],
    ]);
    expect(fake.session.sent).toEqual([]);
  });

  it('the names show in the controls bar: employee over machine', async () => {
    open();
    await flush();
    const who = screen.getByTestId('controls-bar').querySelector('.vt-stream__who') as HTMLElement;
    expect(who).toHaveTextContent('Ada LovelacePC-1');
  });
});

describe('the live view', () => {
  it('negotiates with talk as the ticket permits audio, and shows the picture on the first track', async () => {
    const fake = open();
    await flush();
    act(() => fake.session.grant(ticketOf({ audioPermitted: true })));
    expect(screen.getByText('Negotiating connection to agent…')).toBeInTheDocument();
    expect(screen.getByText("Waiting on the VM's agent to answer.")).toBeInTheDocument();
    expect(fake.negotiations).toHaveLength(1);
    expect(fake.negotiations[0]?.options).toEqual({ enableTalk: true });
    const stream = mediaStream();
    act(() => fake.negotiations[0]?.handlers.onStream(stream));
    await flush();
    expect(video()).toBeVisible();
    expect(video().srcObject).toBe(stream);
    expect(video().muted).toBe(false);
    expect(screen.getByText('Secure Connection')).toBeInTheDocument();
  });

  it.each([
    [{ audioPermitted: false, remoteControlPermitted: false }, ['LIVE', 'VIEW ONLY'], true],
    [{ audioPermitted: true, remoteControlPermitted: false }, ['LIVE', 'AUDIO + VIEW'], false],
    [{ audioPermitted: false, remoteControlPermitted: true }, ['LIVE', 'CONTROL AVAILABLE'], true],
  ])('ticket %j: badges %j, picture muted %s', async (flags, badges, muted) => {
    await watching(flags);
    const shown = [...document.querySelectorAll('.vt-stream__badges .vt-stream-badge')].map((b) => b.textContent);
    expect(shown).toEqual(badges);
    expect(video().muted).toBe(muted);
    expect(screen.queryByRole('button', { name: /^Talk/ })).toBeNull();
  });

  it('sound refused by autoplay plays muted and offers "Click to unmute", which turns it on', async () => {
    play.mockRejectedValueOnce(new Error('NotAllowedError'));
    await watching({ audioPermitted: true });
    expect(video().muted).toBe(true);
    expect(play).toHaveBeenCalledTimes(2);
    const unmute = button(
      "Audio is muted — the browser blocked autoplay with sound. Click to turn on listen (this machine's system audio).",
    );
    expect(unmute).toHaveTextContent('Click to unmute');
    fireEvent.click(unmute);
    await flush();
    expect(video().muted).toBe(false);
    expect(screen.queryByText('Click to unmute')).toBeNull();
  });

  it('a lost connection shows "Connection failed"; its Reconnect asks for a ticket and logs nothing', async () => {
    const fake = await watching();
    act(() => fake.negotiations[0]?.handlers.onConnectionLost());
    expect(screen.getByText('Connection failed')).toBeInTheDocument();
    const state = screen.getByText('Connection failed').parentElement as HTMLElement;
    fireEvent.click(within(state).getByRole('button', { name: 'Reconnect' }));
    expect(fake.session.requests.at(-1)).toEqual([null, 'Balanced']);
    expect(fake.session.sent).toEqual([]);
  });

  it('a failed negotiation shows "Connection failed"', async () => {
    const fake = open();
    await flush();
    act(() => fake.session.grant(ticketOf()));
    await act(async () => fake.negotiations[0]?.reject(new Error('hub down')));
    await flush();
    expect(screen.getByText('Connection failed')).toBeInTheDocument();
  });

  it('a new ticket tears the old live view down and builds another', async () => {
    const fake = await watching();
    expect(fake.negotiations[0]?.isCancelled()).toBe(false);
    fireEvent.click(button('Reconnect'));
    // Asking again moves the session back to requesting, which ends the running view.
    expect(fake.negotiations[0]?.isCancelled()).toBe(true);
    expect(fake.live.pc.close).toHaveBeenCalledTimes(1);
    expect(fake.live.signaling.stop).toHaveBeenCalledTimes(1);
    expect(screen.getByText('Requesting stream authorization…')).toBeInTheDocument();
    act(() => fake.session.grant(ticketOf({ viewingSessionId: 's2' })));
    await flush();
    expect(fake.negotiations).toHaveLength(2);
    expect(fake.negotiations[1]?.ticket.viewingSessionId).toBe('s2');
  });

  it("the ticket's applied quality names the quality button", async () => {
    await watching({ appliedQuality: { profile: 'High', maxWidth: 1920, maxHeight: 1080, targetFps: 30 } });
    expect(menuButton('quality')).toHaveTextContent('High 1920x1080 @ 30fps');
  });
});

describe('reconnecting and changing display', () => {
  const twoDisplays = record({
    displays: [
      { id: 'd1', displayIndex: 0, friendlyName: 'Main', width: 2560, height: 1440 },
      { id: 'd2', displayIndex: 1, friendlyName: 'Side', width: 1280, height: 1024 },
    ],
  });

  it('Reconnect logs ConnectionLost on the old session and ConnectionRestored on the next track', async () => {
    const fake = await watching();
    fireEvent.click(screen.getByTestId('controls-bar').querySelector('button[title="Reconnect"]') as HTMLElement);
    expect(fake.session.sent).toEqual(['event s1 ConnectionLost {"reason":"manual reconnect"}']);
    expect(fake.session.requests.at(-1)).toEqual([null, 'Balanced']);
    act(() => fake.session.grant(ticketOf({ viewingSessionId: 's2' })));
    await flush();
    act(() => fake.negotiations[1]?.handlers.onStream(mediaStream()));
    act(() => fake.negotiations[1]?.handlers.onStream(mediaStream()));
    expect(fake.session.sent).toEqual([
      'event s1 ConnectionLost {"reason":"manual reconnect"}',
      'event s2 ConnectionRestored null',
    ]);
  });

  it('one display: no display button', async () => {
    await watching(
      {},
      {},
      { records: [record({ displays: [{ id: 'd1', friendlyName: 'Main', width: 1, height: 1 }] })] },
    );
    expect(document.querySelector('[data-menu="displays"]')).toBeNull();
  });

  it('choosing a display logs DisplayChanged on the replaced session and asks for its ticket', async () => {
    const fake = await watching({}, {}, { records: [twoDisplays] });
    const displays = menuButton('displays');
    expect(displays).toHaveTextContent('All Displays');
    fireEvent.click(displays);
    const items = screen.getAllByRole('menuitemradio').map((item) => item.textContent);
    expect(items).toEqual(['Main (2560×1440)', 'Side (1280×1024)']);
    fireEvent.click(screen.getByRole('menuitemradio', { name: 'Side (1280×1024)' }));
    expect(screen.queryByRole('menu')).toBeNull();
    expect(fake.session.sent).toEqual([
      'event s1 DisplayChanged {"displayId":"d2","displayIndex":1,"friendlyName":"Side"}',
    ]);
    expect(fake.session.requests.at(-1)).toEqual(['d2', 'Balanced']);
    expect(menuButton('displays')).toHaveTextContent('Side');
  });

  it('reloads the workstation every 10 seconds and takes its newest facts', async () => {
    const fake = await watching({}, {}, { records: [record({ sourceResolution: '1920 x 1080' })] });
    expect(fake.services.loadWorkstations).toHaveBeenCalledTimes(1);
    const source = () => screen.getByText('Source resolution').nextElementSibling?.textContent;
    expect(source()).toBe('1920×1080');
    fake.setRecords([record({ sourceResolution: 'unknown', displays: [{ id: 'd', width: 1366, height: 768 }] })]);
    await advance(10_000, fake);
    expect(fake.services.loadWorkstations).toHaveBeenCalledTimes(2);
    expect(source()).toBe('1366×768');
  });
});

describe('quality', () => {
  it('before any ticket a choice reads "Not streaming yet."', async () => {
    const fake = open();
    await flush();
    fireEvent.click(menuButton('quality'));
    const modes = screen.getAllByRole('menuitemradio');
    expect(modes.map((m) => m.textContent)).toEqual(['Thumbnail', 'Low', 'Balanced', 'High', 'Native']);
    expect(modes.map((m) => m.getAttribute('aria-checked'))).toEqual(['false', 'false', 'true', 'false', 'false']);
    fireEvent.click(screen.getByRole('menuitemradio', { name: 'High' }));
    expect(screen.getByRole('alert')).toHaveTextContent('Not streaming yet.');
    expect(fake.qualityCalls).toEqual([]);
  });

  it.each<[string, () => Promise<never>, string]>([
    [
      'the failure text',
      () => Promise.reject(new Error('Failed to change stream quality.')),
      'Failed to change stream quality.',
    ],
    ['a failure without text', () => Promise.reject(new Error('')), 'Failed to change quality.'],
  ])('a refused change shows %s and keeps the session', async (_name, answer, text) => {
    const fake = await watching();
    fake.answerQualityWith(answer);
    fireEvent.click(menuButton('quality'));
    fireEvent.click(screen.getByRole('menuitemradio', { name: 'Native' }));
    await flush();
    expect(screen.getByRole('alert')).toHaveTextContent(text);
    expect(menuButton('quality')).toHaveTextContent(/^Balanced$/);
    expect(fake.session.requests).toHaveLength(1);
  });

  it('a change applies to the current session and names the button after the answer', async () => {
    const fake = await watching();
    fireEvent.click(menuButton('quality'));
    fireEvent.click(screen.getByRole('menuitemradio', { name: 'Low' }));
    await flush();
    expect(fake.qualityCalls).toEqual([['s1', 'Low']]);
    expect(menuButton('quality')).toHaveTextContent('Low 1280x720 @ 24fps');
    expect(fake.session.requests).toHaveLength(1);
  });
});

describe('statistics, alerts and the duration', () => {
  it("counts from the window's opening: 3725 s reads 62:05", async () => {
    const fake = await watching();
    const duration = () => screen.getByText('Session duration').nextElementSibling?.textContent;
    expect(duration()).toBe('00:00');
    await advance(3725_000, fake);
    expect(duration()).toBe('62:05');
  });

  it('a feed whose frames stop for 6 s warns; a capture state of its own takes precedence', async () => {
    const fake = await watching();
    fake.live.setReport([{ type: 'inbound-rtp', framesDecoded: 10, codec: 'H264' }]);
    await advance(1000, fake);
    expect(screen.getByText('Codec').nextElementSibling).toHaveTextContent('H264');
    await advance(5000, fake);
    expect(screen.queryByText('No new frames — feed may be frozen')).toBeNull();
    await advance(1000, fake);
    expect(screen.getByText('No new frames — feed may be frozen')).toBeInTheDocument();
    fake.setRecords([record({ captureState: 'PausedLocked' })]);
    await advance(3000, fake);
    expect(screen.getByText('Paused — screen locked')).toBeInTheDocument();
    expect(screen.queryByText('No new frames — feed may be frozen')).toBeNull();
  });

  it('the technical overlay toggles', async () => {
    await watching();
    const rows = [...document.querySelectorAll('.vt-stream__overlay dt')].map((dt) => dt.textContent);
    expect(rows).toEqual([
      'Source resolution',
      'Rendered resolution',
      'FPS',
      'Bitrate',
      'Packet loss',
      'Jitter',
      'Round-trip time',
      'Codec',
      'Session duration',
    ]);
    fireEvent.click(button('Toggle technical overlay'));
    expect(document.querySelector('.vt-stream__overlay')).toBeNull();
  });

  it('the fit toggle reads the current mode', async () => {
    await watching();
    const toggle = button('Toggle fit-to-screen / native 1:1');
    expect(toggle).toHaveTextContent('Fit to Screen');
    fireEvent.click(toggle);
    expect(toggle).toHaveTextContent('Native 1:1');
  });
});

describe('ending the session', () => {
  it.each(['pagehide', 'beforeunload'])('%s sends exactly one keep-alive stop "Closed"', async (first) => {
    const fake = await watching();
    act(() => {
      window.dispatchEvent(new Event(first));
      window.dispatchEvent(new Event('pagehide'));
      window.dispatchEvent(new Event('beforeunload'));
    });
    fake.view.unmount();
    expect(fake.session.sent).toEqual(['keep-alive s1 Closed']);
  });

  it('a session the service ended says so and offers to reconnect with a new ticket', async () => {
    const fake = await watching();
    act(() => fake.negotiations[0]?.handlers.onSessionEnded());
    expect(screen.getByText('Session ended')).toBeTruthy();
    expect(screen.getByText('The service ended this live view.')).toBeTruthy();
    expect(screen.queryByText('Negotiating connection to agent…')).toBeNull();
    const before = fake.session.requests.length;
    const state = screen.getByText('Session ended').parentElement as HTMLElement;
    fireEvent.click(within(state).getByRole('button', { name: 'Reconnect' }));
    expect(fake.session.requests.length).toBe(before + 1);
    // The state's own button logs nothing, unlike the control bar's.
    expect(fake.session.sent).toEqual([]);
  });

  it('after "SessionEnded" closing makes no stop call', async () => {
    const fake = await watching();
    act(() => fake.negotiations[0]?.handlers.onSessionEnded());
    act(() => {
      window.dispatchEvent(new Event('pagehide'));
    });
    fake.view.unmount();
    expect(fake.session.sent).toEqual([]);
  });

  it('a page torn down otherwise stops the session with "Closed"', async () => {
    const fake = await watching();
    fake.view.unmount();
    expect(fake.session.sent).toEqual(['stop s1 Closed']);
  });

  it('in a browser Exit Stream sends a keep-alive "Explicit", closes, and 300 ms later says the session stopped', async () => {
    const fake = await watching();
    fireEvent.click(button('Exit Stream'));
    expect(fake.session.sent).toEqual(['keep-alive s1 Explicit']);
    expect(fake.services.closeWindow).toHaveBeenCalledTimes(1);
    await advance(299);
    expect(screen.queryByText('Session stopped. You can close this tab now.')).toBeNull();
    await advance(1);
    expect(screen.getByText('Session stopped. You can close this tab now.')).toBeInTheDocument();
    act(() => {
      window.dispatchEvent(new Event('pagehide'));
    });
    expect(fake.session.sent).toEqual(['keep-alive s1 Explicit']);
  });

  it('inside the host Exit Stream returns to the console', async () => {
    const fake = await watching();
    fake.services.isInsideHost = () => true;
    fireEvent.click(button('Exit Stream'));
    expect(fake.session.sent).toEqual(['keep-alive s1 Explicit']);
    expect(fake.services.navigate).toHaveBeenCalledWith('http://app/console');
    expect(fake.services.closeWindow).not.toHaveBeenCalled();
  });

  it('after "SessionEnded" Exit Stream still stops', async () => {
    const fake = await watching();
    act(() => fake.negotiations[0]?.handlers.onSessionEnded());
    fireEvent.click(button('Exit Stream'));
    expect(fake.session.sent).toEqual(['keep-alive s1 Explicit']);
  });
});

describe('one window per workstation', () => {
  it.each([
    ['the same workstation closes this window', 'vm-1', 1],
    ['another workstation does not', 'vm-2', 0],
  ])('a newer window for %s', async (_name, vmId, closes) => {
    const fake = open();
    await flush();
    expect(fake.tabs?.posted).toEqual([{ type: 'tab-opened', vmId: 'vm-1', tabInstanceId: expect.any(String) }]);
    act(() => fake.tabs?.deliver({ type: 'tab-opened', vmId, tabInstanceId: 'newer' }));
    expect(fake.services.closeWindow).toHaveBeenCalledTimes(closes);
  });
});

describe('full screen and the controls bar', () => {
  it('the full-screen button enters and leaves, logging each', async () => {
    const fake = await watching();
    fireEvent.click(button('Full screen'));
    await flush();
    fireEvent.click(button('Full screen'));
    await flush();
    expect(fake.session.sent).toEqual(['event s1 FullScreenEntered null', 'event s1 FullScreenExited null']);
  });

  it('hides after 4 s without pointer movement and shows again on movement', async () => {
    await watching();
    const bar = screen.getByTestId('controls-bar');
    await advance(3999);
    expect(bar).not.toHaveClass('vt-stream__bar--hidden');
    await advance(1);
    expect(bar).toHaveClass('vt-stream__bar--hidden');
    fireEvent.pointerMove(window);
    expect(bar).not.toHaveClass('vt-stream__bar--hidden');
  });

  it('lists its controls in order', async () => {
    await watching(
      { remoteControlPermitted: true, audioPermitted: true },
      { channel: fakeInputChannel(), talk: fakeTalk().talk },
      {
        records: [
          record({
            displays: [
              { id: 'a', width: 1, height: 1 },
              { id: 'b', width: 1, height: 1 },
            ],
          }),
        ],
      },
    );
    const names = within(screen.getByTestId('controls-bar'))
      .getAllByRole('button')
      .map((b) => b.getAttribute('aria-label') ?? b.textContent);
    expect(names).toEqual([
      'Balanced',
      'Toggle fit-to-screen / native 1:1',
      'All Displays',
      'Reconnect',
      'Take control — send keyboard and mouse to this machine',
      'Talk — opens your microphone for as long as you are speaking to this machine',
      'Full screen',
      'Toggle technical overlay',
      ' Exit Stream',
    ]);
  });
});

describe('remote control', () => {
  async function inControl() {
    const channel = fakeInputChannel();
    const fake = await watching({ remoteControlPermitted: true }, { channel });
    const surface = video();
    surface.getBoundingClientRect = () => ({ left: 0, top: 0, width: 1000, height: 500 }) as DOMRect;
    Object.defineProperty(surface, 'videoWidth', { value: 2000 });
    Object.defineProperty(surface, 'videoHeight', { value: 500 });
    fireEvent.click(button('Take control — send keyboard and mouse to this machine'));
    expect(screen.getByText('CONTROL ACTIVE')).toBeInTheDocument();
    return { ...fake, channel, picture: surface.parentElement as HTMLElement };
  }

  it('Take Control waits for the stream and for the channel', async () => {
    const channel = fakeInputChannel('connecting');
    const fake = open();
    await flush();
    act(() => fake.session.grant(ticketOf({ remoteControlPermitted: true })));
    const take = () => screen.getByText('Take Control').closest('button') as HTMLButtonElement;
    expect(take()).toBeDisabled();
    expect(take()).toHaveAccessibleName('Waiting for the stream to connect');
    await act(async () => fake.negotiations[0]?.resolve(fakeLiveView({ channel }).handle));
    act(() => fake.negotiations[0]?.handlers.onStream(mediaStream()));
    await flush();
    expect(take()).toBeDisabled();
    expect(take().getAttribute('aria-label')).toMatch(/^The control channel has not opened/);
    act(() => channel.open());
    expect(take()).toBeEnabled();
    expect(take()).toHaveTextContent('Take Control');
  });

  it("sends pointer and key messages in the picture's terms", async () => {
    const { channel, picture } = await inControl();
    // A 2000×500 picture fitted into 1000×500 is 1000×250, from y 125.
    fireEvent.pointerMove(picture, { clientX: 500, clientY: 250 });
    fireEvent.pointerDown(picture, { clientX: 250, clientY: 10, button: 2 });
    fireEvent.pointerUp(picture, { clientX: 250, clientY: 490, button: 2 });
    fireEvent.wheel(picture, { deltaX: 0, deltaY: 120 });
    fireEvent.keyDown(window, { key: 'a' });
    fireEvent.keyUp(window, { key: 'a' });
    expect(channel.sent).toEqual([
      { type: 'move', x: 0.5, y: 0.5 },
      { type: 'down', x: 0.25, y: 0, button: 2 },
      { type: 'up', x: 0.25, y: 1, button: 2 },
      { type: 'wheel', deltaX: 0, deltaY: 120 },
      { type: 'keydown', key: 'a' },
      { type: 'keyup', key: 'a' },
    ]);
  });

  it('keys lose their default action while in control', async () => {
    await inControl();
    const event = new KeyboardEvent('keydown', { key: 'Tab', cancelable: true });
    window.dispatchEvent(event);
    expect(event.defaultPrevented).toBe(true);
  });

  it('Escape releases control and is never sent', async () => {
    const { channel } = await inControl();
    fireEvent.keyDown(window, { key: 'Escape' });
    fireEvent.keyUp(window, { key: 'Escape' });
    expect(channel.sent).toEqual([]);
    expect(screen.queryByText('CONTROL ACTIVE')).toBeNull();
    expect(button('Take control — send keyboard and mouse to this machine')).toHaveTextContent('Take Control');
  });

  const HELD_RELEASED = [
    { type: 'up', x: 0.5, y: 0.5, button: 0 },
    { type: 'keyup', key: 'Shift' },
  ];

  it.each<[string, (fake: Awaited<ReturnType<typeof inControl>>) => void, boolean]>([
    ['Escape', () => fireEvent.keyDown(window, { key: 'Escape' }), false],
    [
      'Release Control',
      () => fireEvent.click(button('Release control — stop sending keyboard and mouse to this machine')),
      false,
    ],
    ['the window losing focus', () => fireEvent.blur(window), true],
    [
      'the page being hidden',
      () => {
        Object.defineProperty(document, 'visibilityState', { configurable: true, value: 'hidden' });
        fireEvent(document, new Event('visibilitychange'));
        Object.defineProperty(document, 'visibilityState', { configurable: true, value: 'visible' });
      },
      true,
    ],
    ['the media leaving connected', (fake) => fake.negotiations[0]?.handlers.onConnectionLost(), false],
    [
      'a new ticket',
      (fake) => fake.session.grant(ticketOf({ viewingSessionId: 's2', remoteControlPermitted: true })),
      false,
    ],
  ])('held keys and buttons are let go on %s', async (_name, end, stillInControl) => {
    const fake = await inControl();
    fireEvent.pointerDown(fake.picture, { clientX: 500, clientY: 250, button: 0 });
    fireEvent.keyDown(window, { key: 'Shift' });
    fake.channel.sent.length = 0;
    act(() => end(fake));
    await flush();
    expect(fake.channel.sent).toEqual(HELD_RELEASED);
    expect(screen.queryByText('CONTROL ACTIVE') !== null).toBe(stillInControl);
  });

  it('a button let go outside the picture is released on the workstation', async () => {
    const fake = await inControl();
    fireEvent.pointerDown(fake.picture, { clientX: 500, clientY: 250, button: 0 });
    fireEvent.pointerUp(window, { clientX: 1500, clientY: -40, button: 0 });
    fireEvent.pointerUp(window, { clientX: 1500, clientY: -40, button: 0 });
    expect(fake.channel.sent).toEqual([
      { type: 'down', x: 0.5, y: 0.5, button: 0 },
      { type: 'up', x: 1, y: 0, button: 0 },
    ]);
  });

  it('a closed channel ends control without sending anything more', async () => {
    const fake = await inControl();
    fireEvent.keyDown(window, { key: 'Control' });
    fake.channel.sent.length = 0;
    act(() => fake.channel.close());
    expect(screen.queryByText('CONTROL ACTIVE')).toBeNull();
    fireEvent.keyDown(window, { key: 'x' });
    expect(fake.channel.sent).toEqual([]);
  });
});

describe('push-to-talk', () => {
  async function withTalk() {
    const mic = fakeTalk();
    const fake = await watching({ audioPermitted: true }, { talk: mic.talk });
    return { ...fake, mic, talkButton: () => screen.getByRole('button', { name: /microphone/ }) };
  }

  it('opens, talks, and stops on a second press', async () => {
    const { mic, talkButton } = await withTalk();
    fireEvent.click(talkButton());
    expect(talkButton()).toHaveTextContent('Opening mic…');
    expect(talkButton()).toHaveAccessibleName('Opening your microphone…');
    await act(async () => mic.starts[0]?.resolve());
    await flush();
    expect(talkButton()).toHaveTextContent('Talking…');
    fireEvent.click(talkButton());
    expect(mic.talk.stop).toHaveBeenCalledTimes(1);
    expect(talkButton()).toHaveTextContent('Talk');
  });

  it('a refused microphone shows its error; a late answer for a stopped attempt changes nothing', async () => {
    const { mic, talkButton } = await withTalk();
    fireEvent.click(talkButton());
    await act(async () => mic.starts[0]?.reject(new Error('denied')));
    await flush();
    expect(screen.getByRole('alert')).toHaveTextContent(
      'Microphone unavailable — allow access for this site, then try again.',
    );
    fireEvent.click(talkButton());
    fireEvent.click(talkButton());
    await act(async () => mic.starts[1]?.resolve());
    await flush();
    expect(talkButton()).toHaveTextContent(/^Talk$/);
  });

  it('the media leaving connected stops the microphone', async () => {
    const fake = await withTalk();
    fireEvent.click(fake.talkButton());
    await act(async () => fake.mic.starts[0]?.resolve());
    act(() => fake.negotiations[0]?.handlers.onConnectionLost());
    await flush();
    expect(fake.mic.talk.stop).toHaveBeenCalled();
    expect(fake.talkButton()).toHaveTextContent(/^Talk$/);
    expect(fake.talkButton()).toBeDisabled();
  });
});
