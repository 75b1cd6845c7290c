// @vitest-environment node
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { roleColourVar, roleSoftVar } from './colour-roles';

const css = readFileSync(fileURLToPath(new URL('../../assets/styles.css', import.meta.url)), 'utf8');

/** The custom properties declared in the first block that follows `selector`. */
function block(selector: string): Map<string, string> {
  const start = css.indexOf(`${selector} {`);
  if (start < 0) throw new Error(`no block for ${selector}`);
  const body = css.slice(css.indexOf('{', start) + 1, css.indexOf('}', start));
  const found = new Map<string, string>();
  for (const m of body.matchAll(/(--[\w-]+):\s*([^;]+);/g)) found.set(m[1] as string, (m[2] as string).trim());
  return found;
}

const PALETTE: [string, string, string][] = [
  ['--navy', '#2e2c33', '#edebf3'],
  ['--purple', '#6b63e6', '#9b8cf2'],
  ['--blue', '#357ddc', '#5c9aee'],
  ['--green', '#3fa37d', '#66c39e'],
  ['--red', '#d2664f', '#eb907c'],
  ['--amber', '#d9982a', '#edbd62'],
  ['--gray3', '#6f6a7b', '#a9a4b6'],
  ['--background', '#ebe3e6', '#17161e'],
];

describe('colour roles in the style sheet', () => {
  const light = block(':root');
  const dark = block(':root[data-theme="dark"]');
  const system = block(':root:not([data-theme])');

  it.each(PALETTE)('%s is %s in light and %s in dark', (role, lightValue, darkValue) => {
    expect(light.get(role)).toBe(lightValue);
    expect(dark.get(role)).toBe(darkValue);
  });

  it('the system-dark block repeats the dark block exactly', () => {
    expect(system).toEqual(dark);
  });

  it('every derived role of the light theme has a dark value', () => {
    const derivedLight = [...light.keys()].filter((k) => k.endsWith('-soft') || k.startsWith('--surface') || k.startsWith('--border'));
    for (const role of derivedLight) expect(dark.has(role), role).toBe(true);
  });

  it('views name roles through custom properties', () => {
    expect(roleColourVar('amber')).toBe('var(--amber)');
    expect(roleSoftVar('red')).toBe('var(--red-soft)');
    expect(light.has('--red-soft')).toBe(true);
  });
});
