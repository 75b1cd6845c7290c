// The overview's profile card: who is signed in, and the way to edit it.
import type { EmployeeProfile } from '../../employee-session/employee-profile';
import { Avatar } from '../../../core/views/avatar';
import { employeeInitials } from '../display-formats';
import { WorkspacePanel } from '../frame/workspace-panel';
import './profile.css';

export function ProfileSummary({ profile, onEdit }: { profile: EmployeeProfile; onEdit(): void }) {
  return (
    <WorkspacePanel
      title="Your profile"
      className="ws-profile-summary"
      menu={{ name: 'Profile options', actions: [{ label: 'Edit profile', run: onEdit }] }}
    >
      <div className="ws-profile-summary__body">
        <Avatar name={profile.displayName} pictureUrl={profile.avatarUrl} initials={employeeInitials} size={72} />
        <div>
          <p className="ws-profile-summary__name">
            <bdi>{profile.displayName}</bdi>
          </p>
          <p className="ws-muted">{profile.jobTitle !== '' ? <bdi>{profile.jobTitle}</bdi> : 'Employee'}</p>
          <span className={`ws-badge ${profile.status === 'Active' ? 'ws-badge--green' : 'ws-badge--amber'}`}>
            {profile.status === 'Active' ? 'Active' : profile.status}
          </span>
          <p className="ws-muted">
            <bdi>{profile.email}</bdi>
          </p>
        </div>
      </div>
    </WorkspacePanel>
  );
}
