// @vitest-environment node
// How long mapping a whole fleet of service records into workstation records
// takes. Run: npx vitest bench --run (from ui/). Goal: 5,000 records under 5 ms.
import { bench, describe } from 'vitest';
import { mapWorkstations, type ServiceMachineRecord } from '../console/workstations/workstation';

const STATES = ['Online', 'Connecting', 'Reconnecting', 'AgentStopped', 'UpdateRequired', 'Error', 'Offline'];
const FIRST = ['Ada', 'Grace', 'Alan', 'Edsger', 'Barbara', 'Donald', 'Frances', 'Ken'];
const LAST = ['Lovelace', 'Hopper', 'Turing', 'Dijkstra', 'Liskov', 'Knuth', 'Allen', 'Thompson'];

function fleet(count: number): ServiceMachineRecord[] {
  const start = Date.UTC(2026, 11, 15, 8, 0, 0);
  return Array.from({ length: count }, (_, i) => ({
    id: `0f8fad5b-d9cb-469f-a165-${String(i).padStart(12, '0')}`,
    employeeName: `${FIRST[i % FIRST.length]} ${LAST[(i >> 3) % LAST.length]}`,
    department: `Department ${i % 12}`,
    name: `WS-${String(i).padStart(5, '0')}`,
    vmCode: `VM-${String(i).padStart(4, '0')}`,
    tailscaleAddress: `100.64.${(i >> 8) & 255}.${i & 255}`,
    operatingSystem: 'Windows 11 Pro 23H2',
    agentVersion: '3.4.2',
    status: STATES[i % STATES.length] as string,
    captureState: i % 9 === 0 ? 'PausedLocked' : null,
    captureDetail: null,
    cpuPercent: i % 5 === 0 ? null : (i * 7.3) % 100,
    memoryPercent: (i * 3.1) % 100,
    lastSeenUtc: i % 11 === 0 ? null : new Date(start - i * 37_000).toISOString(),
    displays: [{ index: 0, width: 1920, height: 1080 }],
    enrollmentState: 'Enrolled',
  }));
}

const records = fleet(5000);

// Wall-clock figures suffer when other work shares the cores; the processor
// time this process spent per mapping is printed beside them.
function processorTimePerRun(runs: number): number[] {
  const samples: number[] = [];
  for (let i = 0; i < runs; i++) {
    const before = process.cpuUsage();
    mapWorkstations(records);
    const used = process.cpuUsage(before);
    samples.push((used.user + used.system) / 1000);
  }
  return samples.sort((a, b) => a - b);
}

processorTimePerRun(300);
const samples = processorTimePerRun(300);
const at = (q: number) => (samples[Math.min(samples.length - 1, Math.floor(q * samples.length))] ?? 0).toFixed(2);
console.log(
  `mapping 5,000 records, processor time per run: median ${at(0.5)} ms, p90 ${at(0.9)} ms, min ${at(0)} ms (goal < 5 ms)`,
);

describe('mapping the fleet', () => {
  bench(
    '5,000 service records into workstation records',
    () => {
      mapWorkstations(records);
    },
    { time: 2000, warmupTime: 500 },
  );
});
