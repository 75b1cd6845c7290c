// The checks made before a temporary password is replaced, in the order the employee hears them.

export const MINIMUM_PASSWORD_LENGTH = 12;

export const TEMPORARY_PASSWORD_MISSING = 'Enter the temporary password you were given.';
export const NEW_PASSWORD_TOO_SHORT = 'Your new password must be at least 12 characters.';
export const PASSWORDS_DIFFER = 'The two passwords do not match.';

export interface PasswordChoice {
  temporary: string;
  next: string;
  confirmation: string;
}

export type PasswordChoiceField = keyof PasswordChoice;

/** The first problem and the field to correct, or null when the choice may be sent. */
export function passwordChoiceProblem(choice: PasswordChoice): { text: string; field: PasswordChoiceField } | null {
  if (choice.temporary === '') return { text: TEMPORARY_PASSWORD_MISSING, field: 'temporary' };
  // Characters as a person counts them: an emoji is one, not two.
  if ([...choice.next].length < MINIMUM_PASSWORD_LENGTH) return { text: NEW_PASSWORD_TOO_SHORT, field: 'next' };
  if (choice.next !== choice.confirmation) return { text: PASSWORDS_DIFFER, field: 'confirmation' };
  return null;
}
