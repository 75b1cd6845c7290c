// The machine's device certificates: read each time the tab opens, issued
// (the file and its export password shown once) and revoked here.
import { useCallback, useEffect, useRef, useState } from 'react';
import { errorMessage } from '../../core/api-error';
import { formatLocalDate } from '../../core/local-date-time';
import {
  fetchCertificates,
  issueCertificate,
  revokeCertificate,
  type Certificate,
  type IssuedCertificate,
} from './api';
import { CopyStatus, useCopy } from './copy-row';
import { certificateBadge, certificateFileName, shortThumbprint, type CertificateBadge } from './machine-rules';
import type { MachineServices } from './machine-services';

interface Props {
  machineId: string;
  /** The machine code that names the file. */
  machineCode: string;
  services: MachineServices;
  issued: IssuedCertificate | null;
  onIssued(issued: IssuedCertificate): void;
}

const BADGE_CLASS: Record<CertificateBadge, string> = {
  Active: 'vt-badge--green',
  Expired: 'vt-badge--amber',
  Revoked: 'vt-badge--red',
};

function localDate(utc: string): string {
  return formatLocalDate(utc) ?? '—';
}

export function CertificatesTab({ machineId, machineCode, services, issued, onIssued }: Props) {
  const [certificates, setCertificates] = useState<Certificate[] | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  const [issuing, setIssuing] = useState(false);
  const [revoking, setRevoking] = useState<string | null>(null);
  const copy = useCopy(services.clipboard);
  const open = useRef(true);
  const generation = useRef(0);

  const reload = useCallback(async () => {
    const mine = ++generation.current;
    try {
      const list = await fetchCertificates(machineId, services.client);
      if (open.current && mine === generation.current) setCertificates(list);
    } catch (error) {
      if (open.current && mine === generation.current) {
        setFailure(errorMessage(error, 'Failed to load certificates.'));
        setCertificates((was) => was ?? []);
      }
    }
  }, [machineId, services.client]);

  useEffect(() => {
    open.current = true;
    void reload();
    return () => {
      open.current = false;
    };
  }, [reload]);

  const issue = async () => {
    if (issuing) return;
    setIssuing(true);
    setFailure(null);
    try {
      const answer = await issueCertificate(machineId, services.client);
      if (!open.current) return;
      onIssued(answer);
      await reload();
    } catch (error) {
      if (open.current) setFailure(errorMessage(error, 'Failed to issue certificate.'));
    } finally {
      if (open.current) setIssuing(false);
    }
  };

  const revoke = async (certificate: Certificate) => {
    if (revoking !== null) return;
    setRevoking(certificate.id);
    setFailure(null);
    try {
      await revokeCertificate(certificate.id, services.client);
      if (open.current) await reload();
    } catch (error) {
      if (open.current) setFailure(errorMessage(error, 'Failed to revoke certificate.'));
    } finally {
      if (open.current) setRevoking(null);
    }
  };

  const download = () => {
    if (!issued) return;
    try {
      services.download(issued.pfxBase64, certificateFileName(machineCode));
    } catch (error) {
      setFailure(errorMessage(error, 'The certificate file could not be saved.'));
    }
  };

  const now = services.now();
  let list;
  if (certificates === null) list = <p className="vt-drawer__text">Loading…</p>;
  else if (certificates.length === 0) list = <p className="vt-drawer__empty-title">No certificates issued yet</p>;
  else {
    list = (
      <ul className="vt-certificates">
        {certificates.map((certificate) => {
          const badge = certificateBadge(certificate, now);
          return (
            <li key={certificate.id} className="vt-certificate">
              <div className="vt-certificate__main">
                <code className="vt-certificate__thumbprint" title={certificate.thumbprint}>
                  {shortThumbprint(certificate.thumbprint)}
                </code>
                <span className={`vt-badge ${BADGE_CLASS[badge]}`}>{badge}</span>
              </div>
              <p className="vt-certificate__dates">
                Issued {localDate(certificate.issuedUtc)} · Expires {localDate(certificate.expiresUtc)}
              </p>
              {badge === 'Active' && (
                <button
                  type="button"
                  className="vt-button vt-button--danger vt-button--small"
                  aria-label={`Revoke certificate ${shortThumbprint(certificate.thumbprint)}`}
                  disabled={revoking !== null}
                  onClick={() => void revoke(certificate)}
                >
                  {revoking === certificate.id ? 'Revoking…' : 'Revoke'}
                </button>
              )}
            </li>
          );
        })}
      </ul>
    );
  }

  return (
    <div className="vt-drawer__tab-body">
      <section
        className="vt-drawer__section"
        aria-label="Device certificates"
        aria-busy={certificates === null || undefined}
      >
        <div className="vt-drawer__section-head">
          <h3 className="vt-drawer__section-title">DEVICE CERTIFICATES</h3>
          <button
            type="button"
            className="vt-button vt-button--primary vt-button--small"
            disabled={issuing}
            onClick={() => void issue()}
          >
            {issuing ? 'Issuing…' : 'Issue New'}
          </button>
        </div>
        {issued && (
          <div className="vt-issued" role="status">
            <p className="vt-issued__title">Certificate issued — shown once</p>
            <p className="vt-drawer__text">
              Download the PFX now and provision it onto the agent. The export password is shown only here — neither
              value can be retrieved again after you close this.
            </p>
            <p className="vt-issued__password">
              <span className="vt-copy-row__label">Export password</span>
              <code className="vt-copy-row__value vt-copy-row__value--secret">{issued.exportPassword}</code>
            </p>
            <div className="vt-issued__buttons">
              <button type="button" className="vt-button vt-button--primary vt-button--small" onClick={download}>
                Download PFX
              </button>
              <button
                type="button"
                className="vt-button vt-button--small"
                onClick={() => void copy.copy('Export password', issued.exportPassword)}
              >
                Copy Password
              </button>
            </div>
            <CopyStatus state={copy} />
          </div>
        )}
        {failure && (
          <p className="vt-drawer__error" role="alert">
            {failure}
          </p>
        )}
        {list}
      </section>
    </div>
  );
}
