/** The signed-in administrator's record: the fields the console reads. */
export interface OwnAccount {
  displayName: string;
  email: string;
  role: string;
  avatarUrl?: string | null;
  lastLoginUtc?: string | null;
}
