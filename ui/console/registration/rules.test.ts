import { describe, expect, it } from 'vitest';
import { registrationBody } from './api';
import {
  ADDRESS_INVALID,
  ADDRESS_REQUIRED,
  DEPARTMENTS,
  EMAIL_REQUIRED,
  EMPLOYEE_NAME_REQUIRED,
  INITIAL_VALUES,
  isTailscaleAddress,
  machineNamePlaceholder,
  OPERATING_SYSTEMS,
  reviewInitials,
  validateEmployeeStep,
  validateMachineStep,
  VM_NAME_REQUIRED,
} from './rules';

describe('starting values and lists', () => {
  it('starts with Engineering, Windows 11 Pro and agent 2.4.1, everything else empty', () => {
    expect(INITIAL_VALUES).toEqual({
      employeeName: '',
      email: '',
      department: 'Engineering',
      name: '',
      tailscaleAddress: '',
      operatingSystem: 'Windows 11 Pro',
      agentVersion: '2.4.1',
    });
  });

  it('offers the ten departments and four operating systems in order', () => {
    expect(DEPARTMENTS).toEqual([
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
    ]);
    expect(OPERATING_SYSTEMS).toEqual(['Windows 11 Pro', 'Windows 10 Pro', 'macOS Ventura', 'Ubuntu 22.04 LTS']);
  });

  it.each([
    ['Engineering', 'Engineering-WorkStation-XX'],
    ['HR', 'HR-WorkStation-XX'],
  ])('the machine-name placeholder follows the department %s', (department, placeholder) => {
    expect(machineNamePlaceholder(department)).toBe(placeholder);
  });
});

describe('employee step', () => {
  it.each([
    ['name and email', 'Ada Lovelace', 'ada@example.com', {}],
    ['blank name', '   ', 'ada@example.com', { employeeName: EMPLOYEE_NAME_REQUIRED }],
    ['blank email', 'Ada', '  ', { email: EMAIL_REQUIRED }],
    ['email without @', 'Ada', 'ada.example.com', { email: EMAIL_REQUIRED }],
    ['both missing', '', '', { employeeName: EMPLOYEE_NAME_REQUIRED, email: EMAIL_REQUIRED }],
    ['email with spaces around', 'Ada', '  ada@example.com ', {}],
  ])('%s', (_name, employeeName, email, errors) => {
    expect(validateEmployeeStep({ ...INITIAL_VALUES, employeeName, email })).toEqual(errors);
  });
});

describe('machine step', () => {
  it.each([
    ['lowest address of the range', '100.64.0.0', true],
    ['highest address of the range', '100.127.255.255', true],
    ['just below the range', '100.63.255.255', false],
    ['just above the range', '100.128.0.1', false],
    ['spaces around', '  100.64.10.20  ', true],
    ['empty part', '100.64..1', false],
    ['five parts', '100.64.0.1.5', false],
    ['three parts', '100.64.0', false],
    ['part above 255', '100.64.256.1', false],
    ['first part not 100', '10.64.0.1', false],
    ['sign in a part', '100.64.+1.1', false],
    ['letters', '100.64.a.1', false],
    ['decimal fraction', '100.64.1.5e0', false],
    ['inner space', '100.64. 1.1', false],
    ['trailing dot', '100.64.1.1.', false],
  ])('%s: %j accepted = %s', (_name, address, accepted) => {
    expect(isTailscaleAddress(address)).toBe(accepted);
  });

  it.each([
    ['all good', 'ENG-01', '100.64.0.1', {}],
    ['blank name', '  ', '100.64.0.1', { name: VM_NAME_REQUIRED }],
    ['blank address', 'ENG-01', '   ', { tailscaleAddress: ADDRESS_REQUIRED }],
    ['address outside the range', 'ENG-01', '100.128.0.1', { tailscaleAddress: ADDRESS_INVALID }],
    ['both', '', '', { name: VM_NAME_REQUIRED, tailscaleAddress: ADDRESS_REQUIRED }],
  ])('%s', (_name, name, tailscaleAddress, errors) => {
    expect(validateMachineStep({ ...INITIAL_VALUES, name, tailscaleAddress })).toEqual(errors);
  });

  it('the address error names the range with an en dash', () => {
    expect(ADDRESS_INVALID).toBe('Must be a valid Tailscale IP (100.64.0.0 – 100.127.255.255)');
  });
});

describe('review', () => {
  it.each([
    ['Ada Lovelace', 'AL'],
    ['ada king lovelace', 'AK'],
    ['  Ada   Lovelace ', 'AL'],
    ['Ada', 'A'],
    ['', '?'],
  ])('initials of %j are %s', (name, initials) => {
    expect(reviewInitials(name)).toBe(initials);
  });

  it('sends the values as typed, with an empty display list and without the email', () => {
    const body = registrationBody({
      employeeName: 'Ada Lovelace',
      email: 'ada@example.com',
      department: 'QA',
      name: 'QA-01',
      tailscaleAddress: ' 100.64.0.9 ',
      operatingSystem: 'macOS Ventura',
      agentVersion: '2.5.0',
    });
    expect(body).toEqual({
      name: 'QA-01',
      employeeName: 'Ada Lovelace',
      department: 'QA',
      operatingSystem: 'macOS Ventura',
      tailscaleAddress: ' 100.64.0.9 ',
      agentVersion: '2.5.0',
      displays: [],
    });
  });
});
