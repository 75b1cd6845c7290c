// The registration form: its starting values, the lists it offers and the
// checks that stop a step change.
import { initialsOf } from '../../core/format/initials';

/** The departments, in the order the administrators' page offers them too. */
export const DEPARTMENTS: readonly string[] = [
  'Engineering',
  'Design',
  'QA',
  'Finance',
  'Operations',
  'Marketing',
  'HR',
  'Sales',
  'Legal',
  'IT',
];

export const OPERATING_SYSTEMS: readonly string[] = [
  'Windows 11 Pro',
  'Windows 10 Pro',
  'macOS Ventura',
  'Ubuntu 22.04 LTS',
];

export interface RegistrationValues {
  employeeName: string;
  email: string;
  department: string;
  name: string;
  tailscaleAddress: string;
  operatingSystem: string;
  agentVersion: string;
}

export type RegistrationField = keyof RegistrationValues;
export type FieldErrors = Partial<Record<RegistrationField, string>>;

export const INITIAL_VALUES: RegistrationValues = {
  employeeName: '',
  email: '',
  department: 'Engineering',
  name: '',
  tailscaleAddress: '',
  operatingSystem: 'Windows 11 Pro',
  agentVersion: '2.4.1',
};

export const EMPLOYEE_NAME_REQUIRED = 'Employee name is required';
export const EMAIL_REQUIRED = 'Valid email is required';
export const VM_NAME_REQUIRED = 'VM name is required';
export const ADDRESS_REQUIRED = 'Tailscale IP is required';
export const ADDRESS_INVALID = 'Must be a valid Tailscale IP (100.64.0.0 – 100.127.255.255)';

export function validateEmployeeStep(values: RegistrationValues): FieldErrors {
  const errors: FieldErrors = {};
  if (values.employeeName.trim() === '') errors.employeeName = EMPLOYEE_NAME_REQUIRED;
  const email = values.email.trim();
  if (email === '' || !email.includes('@')) errors.email = EMAIL_REQUIRED;
  return errors;
}

const PART = /^[0-9]+$/;

/** Four whole numbers 0..255 in 100.64.0.0/10, after trimming. */
export function isTailscaleAddress(address: string): boolean {
  const parts = address.trim().split('.');
  if (parts.length !== 4) return false;
  const numbers: number[] = [];
  for (const part of parts) {
    if (!PART.test(part)) return false;
    const value = Number(part);
    if (value > 255) return false;
    numbers.push(value);
  }
  const [first, second] = numbers as [number, number];
  return first === 100 && second >= 64 && second <= 127;
}

export function validateMachineStep(values: RegistrationValues): FieldErrors {
  const errors: FieldErrors = {};
  if (values.name.trim() === '') errors.name = VM_NAME_REQUIRED;
  if (values.tailscaleAddress.trim() === '') errors.tailscaleAddress = ADDRESS_REQUIRED;
  else if (!isTailscaleAddress(values.tailscaleAddress)) errors.tailscaleAddress = ADDRESS_INVALID;
  return errors;
}

export function hasErrors(errors: FieldErrors): boolean {
  return Object.keys(errors).length > 0;
}

export function machineNamePlaceholder(department: string): string {
  return `${department}-WorkStation-XX`;
}

/** The review badge: first letters of the first two words. */
export function reviewInitials(employeeName: string): string {
  return initialsOf(employeeName);
}
