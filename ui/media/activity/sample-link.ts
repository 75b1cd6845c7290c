// What a sample's "Window / URL" cell shows. Only an http or https address becomes
// a link; any other scheme (file:, javascript:, …) stays text, so the console
// never opens what an agent reported as an address.

export type SampleTarget =
  { kind: 'link'; href: string } | { kind: 'address'; text: string } | { kind: 'text'; text: string };

export function isWebAddress(url: string): boolean {
  try {
    const parsed = new URL(url);
    return parsed.protocol === 'http:' || parsed.protocol === 'https:';
  } catch {
    return false;
  }
}

export function sampleTarget(sample: { url: string | null; windowTitle: string | null }): SampleTarget {
  if (sample.url)
    return isWebAddress(sample.url) ? { kind: 'link', href: sample.url } : { kind: 'address', text: sample.url };
  return { kind: 'text', text: sample.windowTitle || '—' };
}
