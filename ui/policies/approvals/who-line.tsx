// "{who} · {local date-time}" of a held request.
import { formatInstant } from '../../core/local-date-time';
import { whoText } from './approval-texts';

interface Props {
  request: { employeeName: string | null; windowsUser: string | null; createdUtc: string };
}

export function WhoLine({ request }: Props) {
  return (
    <p className="vt-held__line vt-held__who">
      <bdi>{whoText(request)}</bdi> · {formatInstant(request.createdUtc) ?? request.createdUtc}
    </p>
  );
}
