// Small marks of the save panel; they take the colour of the text around them.
interface MarkProps {
  className?: string;
}

const common = { width: 18, height: 18, viewBox: '0 0 20 20', 'aria-hidden': true, focusable: false } as const;

export function SaveMark({ className }: MarkProps) {
  return (
    <svg {...common} className={className}>
      <path d="M10 3v9" stroke="currentColor" strokeWidth="1.8" strokeLinecap="round" />
      <path
        d="m6.2 8.6 3.8 3.8 3.8-3.8"
        fill="none"
        stroke="currentColor"
        strokeWidth="1.8"
        strokeLinecap="round"
        strokeLinejoin="round"
      />
      <path
        d="M3.5 13.5v2.2c0 .7.6 1.3 1.3 1.3h10.4c.7 0 1.3-.6 1.3-1.3v-2.2"
        fill="none"
        stroke="currentColor"
        strokeWidth="1.8"
        strokeLinecap="round"
      />
    </svg>
  );
}

export function FolderMark() {
  return (
    <svg {...common} className="vt-save-panel__mark">
      <path
        d="M2.8 5.5c0-.8.6-1.4 1.4-1.4h3.6l1.7 1.9h6.3c.8 0 1.4.6 1.4 1.4v7.2c0 .8-.6 1.4-1.4 1.4H4.2c-.8 0-1.4-.6-1.4-1.4z"
        fill="none"
        stroke="currentColor"
        strokeWidth="1.6"
        strokeLinejoin="round"
      />
    </svg>
  );
}

export function InfoMark() {
  return (
    <svg {...common} className="vt-save-panel__mark vt-save-panel__mark--info">
      <circle cx="10" cy="10" r="7.5" fill="none" stroke="currentColor" strokeWidth="1.6" />
      <path d="M10 9v4.6" stroke="currentColor" strokeWidth="1.8" strokeLinecap="round" />
      <circle cx="10" cy="6.4" r="1" fill="currentColor" />
    </svg>
  );
}

export function AlertMark() {
  return (
    <svg {...common} className="vt-save-panel__mark vt-save-panel__mark--alert">
      <path d="M10 2.5 18.5 17.5h-17z" fill="none" stroke="currentColor" strokeWidth="1.7" strokeLinejoin="round" />
      <path d="M10 8v4.2" stroke="currentColor" strokeWidth="1.8" strokeLinecap="round" />
      <circle cx="10" cy="14.6" r="1" fill="currentColor" />
    </svg>
  );
}

export function TickMark() {
  return (
    <svg {...common} className="vt-save-panel__mark vt-save-panel__mark--tick">
      <path
        d="m4.5 10.4 3.6 3.6 7.4-7.6"
        fill="none"
        stroke="currentColor"
        strokeWidth="2"
        strokeLinecap="round"
        strokeLinejoin="round"
      />
    </svg>
  );
}
