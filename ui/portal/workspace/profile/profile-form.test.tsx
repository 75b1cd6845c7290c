import '@testing-library/jest-dom/vitest';
import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it } from 'vitest';
import { json, ok, status, type Route } from '../../../core/testing/fake-fetch';
import type { EmployeeProfile } from '../../employee-session/employee-profile';
import { employeeProfile, signedInRig } from '../../testing/employee-rig';
import { PasswordForm } from './password-form';
import type { PhotoTools } from './photo-crop';
import { PhotoEditor } from './photo-editor';
import { ProfileForm } from './profile-form';

function form(routes: Record<string, Route | Route[]>, profile = employeeProfile({ phone: '555 0100' })) {
  const fake = signedInRig(routes);
  const seen: EmployeeProfile[] = [];
  render(<ProfileForm client={fake.session} profile={profile} onProfile={(p) => seen.push(p)} />);
  return { ...fake, seen, user: userEvent.setup() };
}

describe('the profile form', () => {
  it('starts from the profile, shows the e-mail read-only and saves the trimmed fields', async () => {
    const { user, calls, seen } = form({ 'PUT /api/employee/me': ok(employeeProfile({ displayName: 'Ada B' })) });
    expect(screen.getByLabelText('Name')).toHaveValue('Ada Byrne');
    expect(screen.getByLabelText('Job title')).toHaveValue('Analyst');
    expect(screen.getByLabelText('Phone')).toHaveValue('555 0100');
    expect(screen.getByLabelText('Email')).toHaveAttribute('readonly');
    await user.clear(screen.getByLabelText('Name'));
    await user.type(screen.getByLabelText('Name'), '  Ada B ');
    await user.clear(screen.getByLabelText('Phone'));
    await user.click(screen.getByRole('button', { name: 'Save Profile' }));
    expect(await screen.findByRole('button', { name: 'Saved ✓' })).toBeInTheDocument();
    expect(calls[0]?.body).toEqual({ displayName: 'Ada B', jobTitle: 'Analyst' });
    expect(seen.map((p) => p.displayName)).toEqual(['Ada B']);
    await user.type(screen.getByLabelText('Job title'), 'x');
    expect(screen.getByRole('button', { name: 'Save Profile' })).toBeInTheDocument();
  });

  it.each([
    ['the service text', status(400, { message: 'Name is required.' }), 'Name is required.'],
    ['the fixed text', status(500), 'Failed to save your profile.'],
  ])('a refused save shows %s', async (_name, answer, text) => {
    const { user, seen } = form({ 'PUT /api/employee/me': answer });
    await user.click(screen.getByRole('button', { name: 'Save Profile' }));
    expect(await screen.findByRole('alert')).toHaveTextContent(text);
    expect(seen).toEqual([]);
  });

  it('puts back the profile and clears the messages from its menu', async () => {
    const { user } = form({ 'PUT /api/employee/me': status(500) });
    await user.type(screen.getByLabelText('Job title'), ' Lead');
    await user.click(screen.getByRole('button', { name: 'Save Profile' }));
    await screen.findByRole('alert');
    await user.click(screen.getByRole('button', { name: 'Profile form options' }));
    await user.click(screen.getByRole('menuitem', { name: 'Reset changes' }));
    expect(screen.getByLabelText('Job title')).toHaveValue('Analyst');
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('starts a missing job title and phone as empty text', () => {
    form({}, employeeProfile({ jobTitle: '', phone: null }));
    expect(screen.getByLabelText('Job title')).toHaveValue('');
    expect(screen.getByLabelText('Phone')).toHaveValue('');
  });
});

describe('the password form', () => {
  function passwords(answer: () => Promise<EmployeeProfile>) {
    const sent: string[][] = [];
    render(
      <PasswordForm
        changePassword={(current, next) => {
          sent.push([current, next]);
          return answer();
        }}
      />,
    );
    return { sent, user: userEvent.setup() };
  }

  const fill = async (user: ReturnType<typeof userEvent.setup>, current: string, next: string, confirm: string) => {
    await user.type(screen.getByLabelText('Current password'), current);
    await user.type(screen.getByLabelText('New password'), next);
    await user.type(screen.getByLabelText('Confirm new password'), confirm);
    await user.click(screen.getByRole('button', { name: 'Change Password' }));
  };

  it('refuses differing entries before calling', async () => {
    const { user, sent } = passwords(() => Promise.resolve(employeeProfile()));
    await fill(user, 'old-one', 'new-password-1', 'new-password-2');
    expect(screen.getByRole('alert')).toHaveTextContent('The two new passwords do not match.');
    expect(sent).toEqual([]);
  });

  it('sends a short password too, empties the fields on success and says so until an edit', async () => {
    const { user, sent } = passwords(() => Promise.resolve(employeeProfile()));
    await fill(user, 'old', 'short', 'short');
    expect(await screen.findByRole('button', { name: 'Password changed ✓' })).toBeInTheDocument();
    expect(sent).toEqual([['old', 'short']]);
    for (const label of ['Current password', 'New password', 'Confirm new password']) {
      expect(screen.getByLabelText(label)).toHaveValue('');
    }
    await user.type(screen.getByLabelText('New password'), 'a');
    expect(screen.getByRole('button', { name: 'Change Password' })).toBeInTheDocument();
  });

  it.each([
    ['the service text', new Error('Current password is wrong.'), 'Current password is wrong.'],
    ['the fallback for a failure without text', new Error(''), 'Failed to change your password.'],
  ])('a failure shows %s and keeps the fields', async (_name, error, text) => {
    const { user } = passwords(() => Promise.reject(error));
    await fill(user, 'old', 'new-password-1', 'new-password-1');
    expect(await screen.findByRole('alert')).toHaveTextContent(text);
    expect(screen.getByLabelText('Current password')).toHaveValue('old');
  });
});

describe('the photo editor', () => {
  const tools: PhotoTools = {
    decode: async () => ({ width: 400, height: 300, source: {} as CanvasImageSource }),
    surface: () => ({
      context: { drawImage: () => undefined } as unknown as CanvasRenderingContext2D,
      toDataUrl: () => 'data:image/jpeg;base64,QUJD',
    }),
  };

  function editor(routes: Record<string, Route | Route[]>, avatarUrl: string | null = null) {
    const fake = signedInRig(routes);
    const seen: EmployeeProfile[] = [];
    render(
      <PhotoEditor
        client={fake.session}
        profile={employeeProfile({ avatarUrl })}
        onProfile={(p) => seen.push(p)}
        tools={tools}
      />,
    );
    // The chooser asks for images, but a file picker may still hand over anything.
    return { ...fake, seen, user: userEvent.setup({ applyAccept: false }) };
  }

  it('uploads the prepared picture and resets the chooser', async () => {
    const { user, calls, seen } = editor({
      'PUT /api/employee/me/avatar': ok(employeeProfile({ avatarUrl: 'data:image/jpeg;base64,QUJD' })),
    });
    expect(screen.queryByRole('button', { name: 'Remove' })).toBeNull();
    const chooser = screen.getByLabelText<HTMLInputElement>('Profile photo file');
    await user.upload(chooser, new File(['x'], 'me.png', { type: 'image/png' }));
    await screen.findByText('JPG or PNG — a square photo looks best.');
    expect(calls[0]?.body).toEqual({ avatarUrl: 'data:image/jpeg;base64,QUJD' });
    expect(seen[0]?.avatarUrl).toBe('data:image/jpeg;base64,QUJD');
    expect(chooser.value).toBe('');
  });

  it.each([
    [
      'a file that is not an image',
      new File(['x'], 'a.pdf', { type: 'application/pdf' }),
      ok({}),
      'Please choose an image file.',
    ],
    [
      'a refused upload',
      new File(['x'], 'a.png', { type: 'image/png' }),
      status(413),
      'Failed to update your profile picture.',
    ],
  ])('%s replaces the hint with its failure', async (_name, file, answer, text) => {
    const { user, seen } = editor({ 'PUT /api/employee/me/avatar': answer });
    await user.upload(screen.getByLabelText('Profile photo file'), file);
    expect(await screen.findByRole('alert')).toHaveTextContent(text);
    expect(screen.queryByText('JPG or PNG — a square photo looks best.')).toBeNull();
    expect(seen).toEqual([]);
  });

  it('removes a photo by sending none', async () => {
    const { user, calls } = editor({ 'PUT /api/employee/me/avatar': () => json(200, employeeProfile()) }, 'data:x');
    expect(screen.getByRole('button', { name: 'Change photo' })).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Remove' }));
    await screen.findByText('JPG or PNG — a square photo looks best.');
    expect(calls[0]?.body).toEqual({ avatarUrl: null });
  });
});
