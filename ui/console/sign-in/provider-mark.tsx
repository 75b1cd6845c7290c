// Provider marks for the single sign-on buttons. The marks are drawn here so that
// no image request leaves the page before anyone signs in; the colours are palette roles.

export type ProviderMarkKind = 'google' | 'microsoft' | 'shield';

const microsoftWords = ['microsoft', 'azure', 'entra', 'office', 'outlook'];

export function providerMarkFor(displayName: string): ProviderMarkKind {
  const name = displayName.toLowerCase();
  if (name.includes('google')) return 'google';
  if (microsoftWords.some((word) => name.includes(word))) return 'microsoft';
  return 'shield';
}

// A point on the ring of the Google mark; angles run clockwise from three o'clock.
function ringPoint(degrees: number, radius: number): string {
  const radians = (degrees * Math.PI) / 180;
  return `${(12 + radius * Math.cos(radians)).toFixed(3)} ${(12 + radius * Math.sin(radians)).toFixed(3)}`;
}

function ringArc(from: number, to: number): string {
  const radius = 7.2;
  return `M ${ringPoint(from, radius)} A ${radius} ${radius} 0 0 1 ${ringPoint(to, radius)}`;
}

function GoogleMark() {
  return (
    <g fill="none" strokeWidth={3.6}>
      <path d={ringArc(-140, -42)} stroke="var(--red)" />
      <path d={ringArc(140, 220)} stroke="var(--amber)" />
      <path d={ringArc(40, 140)} stroke="var(--green)" />
      <path d={ringArc(0, 40)} stroke="var(--blue)" />
      <rect x={12} y={10.2} width={9} height={3.6} fill="var(--blue)" stroke="none" />
    </g>
  );
}

function MicrosoftMark() {
  return (
    <g>
      <rect x={2} y={2} width={9.5} height={9.5} fill="var(--red)" />
      <rect x={12.5} y={2} width={9.5} height={9.5} fill="var(--green)" />
      <rect x={2} y={12.5} width={9.5} height={9.5} fill="var(--blue)" />
      <rect x={12.5} y={12.5} width={9.5} height={9.5} fill="var(--amber)" />
    </g>
  );
}

function ShieldMark() {
  return (
    <g fill="none" stroke="var(--purple)" strokeWidth={1.8} strokeLinejoin="round" strokeLinecap="round">
      <path d="M12 2.5 19.5 5.5V11c0 4.8-3.1 8.6-7.5 10.5C7.6 19.6 4.5 15.8 4.5 11V5.5Z" />
      <path d="m8.6 12 2.4 2.4 4.6-4.8" />
    </g>
  );
}

export function ProviderMark({ kind }: { kind: ProviderMarkKind }) {
  return (
    <svg
      className="vt-signin-provider-mark"
      data-mark={kind}
      viewBox="0 0 24 24"
      width={20}
      height={20}
      aria-hidden="true"
      focusable="false"
    >
      {kind === 'google' ? <GoogleMark /> : kind === 'microsoft' ? <MicrosoftMark /> : <ShieldMark />}
    </svg>
  );
}
