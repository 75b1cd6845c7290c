// The portal sign-in's three modes: what each asks for and what its texts say.
import type { EmployeeRegistration } from '../employee-session/employee-session';

export type SignInMode = 'login' | 'register' | 'forgot';

export interface SignInFields {
  fullName: string;
  email: string;
  password: string;
  workstationCode: string;
  jobTitle: string;
}

export const EMPTY_FIELDS: SignInFields = { fullName: '', email: '', password: '', workstationCode: '', jobTitle: '' };

interface ModeTexts {
  subtitle: string;
  submit: string;
  /** The fields shown, in order. */
  fields: readonly (keyof SignInFields)[];
  passwordPlaceholder: string;
}

export const MODES: Record<SignInMode, ModeTexts> = {
  login: {
    subtitle: 'Sign in to your workspace',
    submit: 'Sign In',
    fields: ['email', 'password'],
    passwordPlaceholder: '\u2022'.repeat(12),
  },
  register: {
    subtitle: 'Register with your workstation code',
    submit: 'Create Account',
    fields: ['fullName', 'email', 'password', 'workstationCode', 'jobTitle'],
    passwordPlaceholder: 'At least 12 characters',
  },
  forgot: {
    subtitle: 'We\u2019ll email you a reset link',
    submit: 'Send reset link',
    fields: ['email'],
    passwordPlaceholder: '',
  },
};

/** What a registration sends: every field trimmed but the password, which is sent as typed. */
export function registrationFrom(fields: SignInFields): EmployeeRegistration {
  return {
    email: fields.email.trim(),
    password: fields.password,
    displayName: fields.fullName.trim(),
    vmCode: fields.workstationCode.trim(),
    jobTitle: fields.jobTitle.trim(),
  };
}
