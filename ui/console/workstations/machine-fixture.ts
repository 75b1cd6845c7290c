// A workstation for tests: an enrolled, online machine with empty texts, except what a test sets.
import { mapWorkstation, type ServiceMachineRecord, type Workstation } from './workstation';

export function machineFixture(id: string, over: Partial<ServiceMachineRecord> = {}): Workstation {
  return mapWorkstation({
    id,
    employeeName: '',
    department: '',
    name: '',
    vmCode: '',
    tailscaleAddress: '',
    operatingSystem: '',
    agentVersion: '2.4.1',
    status: 'Online',
    enrollmentState: 'Enrolled',
    ...over,
  });
}
