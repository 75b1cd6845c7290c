import { describe, expect, it } from 'vitest';
import { FakeHubConnection } from './fake-hub-connection';
import { startingAhead } from './starting-ahead';

function factory() {
  const made: FakeHubConnection[] = [];
  const ahead = startingAhead(async () => {
    const connection = new FakeHubConnection();
    made.push(connection);
    return connection;
  });
  return { ahead, made };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('a hub connection started ahead of its owner', () => {
  it.each([
    {
      name: 'started ahead, then asked for: one connection, started once',
      steps: ['ahead', 'create'],
      made: 1,
      starts: [1],
    },
    { name: 'asked for without starting ahead: made on asking, not started', steps: ['create'], made: 1, starts: [0] },
    { name: 'started ahead twice: still one connection', steps: ['ahead', 'ahead', 'create'], made: 1, starts: [1] },
    {
      name: 'the second asking makes a connection of its own',
      steps: ['ahead', 'create', 'create'],
      made: 2,
      starts: [1, 0],
    },
    { name: 'starting ahead after the owner asked does nothing', steps: ['create', 'ahead'], made: 1, starts: [0] },
  ])('$name', async ({ steps, made, starts }) => {
    const { ahead, made: connections } = factory();
    for (const step of steps) {
      if (step === 'ahead') ahead.startAhead();
      else await ahead.create();
      await settle();
    }
    expect(connections).toHaveLength(made);
    expect(connections.map((c) => c.started)).toEqual(starts);
  });

  it('gives the owner the start under way: it settles when that start does', async () => {
    const { ahead, made } = factory();
    ahead.startAhead();
    const connection = await ahead.create();
    let started = false;
    void connection.start().then(() => (started = true));
    await settle();
    expect(started).toBe(false);
    made[0]?.finishStart();
    await settle();
    expect(started).toBe(true);
    expect(made[0]?.started).toBe(1);
  });

  it('starts again for the owner when the start ahead failed', async () => {
    const { ahead, made } = factory();
    ahead.startAhead();
    await settle();
    made[0]?.failStart('negotiation refused');
    const connection = await ahead.create();
    const start = connection.start();
    await settle();
    expect(made[0]?.started).toBe(2);
    made[0]?.finishStart();
    await expect(start).resolves.toBeUndefined();
  });

  it('hands the owner the same connection: subscriptions, calls and stopping reach it', async () => {
    const { ahead, made } = factory();
    ahead.startAhead();
    const connection = await ahead.create();
    const heard: unknown[] = [];
    connection.on('Answer', (sdp) => heard.push(sdp));
    made[0]?.emit('Answer', 'v=0');
    await connection.invoke('JoinViewingSession', 's-1', 't-1');
    await connection.stop();
    expect(heard).toEqual(['v=0']);
    expect(made[0]?.invocations).toEqual([{ method: 'JoinViewingSession', args: ['s-1', 't-1'] }]);
    expect(made[0]?.stopped).toBe(1);
  });
});
