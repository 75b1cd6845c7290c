// @vitest-environment node
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { roleColourVar, roleInkVar, roleSoftVar } from './colour-roles';

const assets = fileURLToPath(new URL('../../assets/', import.meta.url));
const uiRoot = fileURLToPath(new URL('../', import.meta.url));
const css = readFileSync(join(assets, 'styles.css'), 'utf8');

/** The custom properties declared in the first block that follows `selector`. */
function block(selector: string): Map<string, string> {
  const start = css.indexOf(`${selector} {`);
  if (start < 0) throw new Error(`no block for ${selector}`);
  const body = css.slice(css.indexOf('{', start) + 1, css.indexOf('}', start));
  const found = new Map<string, string>();
  for (const m of body.matchAll(/(--[\w-]+):\s*([^;]+);/g)) found.set(m[1] as string, (m[2] as string).trim());
  return found;
}

// The palette as designed, stated once: every assertion below derives from it.
const PALETTE = {
  navy: { light: '#2e2c33', dark: '#edebf3' },
  purple: { light: '#6b63e6', dark: '#9b8cf2' },
  blue: { light: '#357ddc', dark: '#5c9aee' },
  green: { light: '#3fa37d', dark: '#66c39e' },
  red: { light: '#d2664f', dark: '#eb907c' },
  amber: { light: '#d9982a', dark: '#edbd62' },
  gray3: { light: '#6f6a7b', dark: '#a9a4b6' },
  background: { light: '#ebe3e6', dark: '#17161e' },
} as const;

type Theme = 'light' | 'dark';
const ROLES = Object.keys(PALETTE) as (keyof typeof PALETTE)[];
const TINTED = ROLES.filter((role) => role !== 'navy' && role !== 'background');

/** "#6b63e6" → "107, 99, 230" */
function rgbOf(hex: string): string {
  return [1, 3, 5].map((at) => parseInt(hex.slice(at, at + 2), 16)).join(', ');
}

describe('colour roles in the style sheet', () => {
  const blocks: Record<Theme, Map<string, string>> = { light: block(':root'), dark: block(':root[data-theme="dark"]') };
  const system = block(':root:not([data-theme])');
  const rows = ROLES.flatMap((role) =>
    (['light', 'dark'] as const).map((theme) => [role, theme, PALETTE[role][theme]] as const),
  );

  it.each(rows)('--%s in %s is %s', (role, theme, value) => {
    expect(blocks[theme].get(`--${role}`)).toBe(value);
  });

  it('the system-dark block repeats the dark block exactly', () => {
    expect(system).toEqual(blocks.dark);
  });

  it('text is navy and secondary text gray3 in both themes: named once, never overridden', () => {
    expect(blocks.light.get('--text')).toBe('var(--navy)');
    expect(blocks.light.get('--text-muted')).toBe('var(--gray3)');
    for (const themed of [blocks.dark, system]) {
      expect(themed.has('--text')).toBe(false);
      expect(themed.has('--text-muted')).toBe(false);
    }
  });

  const tints = TINTED.flatMap((role) => (['light', 'dark'] as const).map((theme) => [role, theme] as const));
  it.each(tints)('the --%s-soft tint in %s is that role, see-through', (role, theme) => {
    const tint = blocks[theme].get(`--${role}-soft`) ?? '';
    const parts = /^rgba\((\d+, \d+, \d+), (0?\.\d+)\)$/.exec(tint);
    expect(parts?.[1], tint).toBe(rgbOf(PALETTE[role][theme]));
    expect(Number(parts?.[2])).toBeLessThan(0.5);
  });

  it('every derived role of the light theme has a dark value', () => {
    const derivedLight = [...blocks.light.keys()].filter(
      (k) => k.endsWith('-soft') || k.startsWith('--surface') || k.startsWith('--border'),
    );
    for (const role of derivedLight) expect(blocks.dark.has(role), role).toBe(true);
  });

  it('views name roles through custom properties', () => {
    expect(roleColourVar('amber')).toBe('var(--amber)');
    expect(roleSoftVar('red')).toBe('var(--red-soft)');
    expect(roleSoftVar('navy')).toBe('var(--surface-sunken)');
    expect(roleInkVar('green')).toBe('var(--ink-green)');
  });

  it.each(['green', 'blue', 'red', 'amber'] as const)(
    'the %s ink is that role deepened with the text colour, once for both themes',
    (role) => {
      expect(blocks.light.get(`--ink-${role}`)).toMatch(
        new RegExp(`^color-mix\\(in srgb, var\\(--${role}\\) \\d+%, var\\(--navy\\)\\)$`),
      );
      expect(blocks.dark.has(`--ink-${role}`)).toBe(false);
    },
  );
});

describe('raw colours', () => {
  const RAW_COLOUR = /#[0-9a-f]{3,8}\b|\b(?:rgba?|hsla?)\(/i;

  function styleSheets(folder: string): string[] {
    return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
      if (entry.name === 'node_modules' || entry.name.startsWith('.')) return [];
      const path = join(folder, entry.name);
      if (entry.isDirectory()) return styleSheets(path);
      return entry.name.endsWith('.css') ? [path] : [];
    });
  }

  /** The main style sheet without its palette blocks: the part components read. */
  function outsideThePalette(): string {
    const end = css.indexOf('}', css.indexOf('}', css.indexOf('@media (prefers-color-scheme: dark)')) + 1);
    return css.slice(end + 1);
  }

  it('appear nowhere but in the palette blocks', () => {
    const sheets = styleSheets(uiRoot);
    expect(sheets.length).toBeGreaterThan(0);
    for (const sheet of sheets) expect(readFileSync(sheet, 'utf8'), sheet).not.toMatch(RAW_COLOUR);
    expect(outsideThePalette()).not.toMatch(RAW_COLOUR);
    expect(outsideThePalette()).toContain('var(--text)');
  });
});
