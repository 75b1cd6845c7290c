// @vitest-environment node
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';

// Coloured text is drawn over see-through layers: the page area and the panels let the frame's
// soft backdrop through, and rows and badges tint it again. Checkers cannot measure text over a
// gradient, so this works the colours out from the style sheets themselves, with the backdrop at
// the strongest point of each of its tints.

const palette = readFileSync(fileURLToPath(new URL('../../../assets/styles.css', import.meta.url)), 'utf8');
const shell = readFileSync(fileURLToPath(new URL('./shell.css', import.meta.url)), 'utf8');

type Rgb = [number, number, number];
type Theme = 'light' | 'dark';

/** The declarations of the first block that follows `selector` in `css`. */
function block(css: string, selector: string): string {
  const start = css.indexOf(`${selector} {`);
  if (start < 0) throw new Error(`no block for ${selector}`);
  return css.slice(css.indexOf('{', start) + 1, css.indexOf('}', start));
}

function properties(body: string): Map<string, string> {
  return new Map([...body.matchAll(/(--[\w-]+):\s*([^;]+);/g)].map((m) => [m[1] as string, (m[2] as string).trim()]));
}

const light = properties(block(palette, ':root'));
const roles: Record<Theme, Map<string, string>> = {
  light,
  dark: new Map([...light, ...properties(block(palette, ':root[data-theme="dark"]'))]),
};

/** A colour with its opacity: "#6b63e6" or "rgba(107, 99, 230, 0.14)". */
function colour(value: string): { rgb: Rgb; alpha: number } {
  const hex = /^#([0-9a-f]{6})$/i.exec(value);
  if (hex) {
    const n = parseInt(hex[1] as string, 16);
    return { rgb: [n >> 16, (n >> 8) & 255, n & 255], alpha: 1 };
  }
  const rgba = /^rgba\((\d+), (\d+), (\d+), ([\d.]+)\)$/.exec(value);
  if (!rgba) throw new Error(`not a colour: ${value}`);
  return { rgb: [Number(rgba[1]), Number(rgba[2]), Number(rgba[3])], alpha: Number(rgba[4]) };
}

function role(theme: Theme, name: string): { rgb: Rgb; alpha: number } {
  const value = roles[theme].get(`--${name}`);
  if (value === undefined) throw new Error(`no --${name} in ${theme}`);
  return colour(value);
}

const over = (top: Rgb, alpha: number, under: Rgb): Rgb =>
  top.map((c, i) => c * alpha + under[i]! * (1 - alpha)) as Rgb;
const layer = (theme: Theme, name: string, under: Rgb, share = 1): Rgb => {
  const { rgb, alpha } = role(theme, name);
  return over(rgb, alpha * share, under);
};

function luminance([r, g, b]: Rgb): number {
  const channel = (c: number) => {
    const s = c / 255;
    return s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
  };
  return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
}

function contrast(a: Rgb, b: Rgb): number {
  const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x) as [number, number];
  return (hi + 0.05) / (lo + 0.05);
}

/** "color-mix(in srgb, var(--green) 48%, var(--navy))" in a theme. */
function ink(theme: Theme, name: string): Rgb {
  const mix = /^color-mix\(in srgb, var\(--(\w+)\) (\d+)%, var\(--(\w+)\)\)$/.exec(
    roles[theme].get(`--ink-${name}`) ?? '',
  );
  if (!mix) throw new Error(`--ink-${name} is not a mix of two roles`);
  return over(role(theme, mix[1] as string).rgb, Number(mix[2]) / 100, role(theme, mix[3] as string).rgb);
}

/** The backdrop's tints: each role and its share at the gradient's centre. */
const tints = [
  ...block(shell, '.vt-shell::before').matchAll(/color-mix\(in srgb, var\(--(\w+)\) (\d+)%, transparent\)/g),
].map((m) => ({ role: m[1] as string, share: Number(m[2]) / 100 }));
const pageShare = Number(/var\(--surface\) (\d+)%/.exec(block(shell, '.vt-page'))?.[1]) / 100;

/** Every background coloured text can sit on in a theme, named for the failure message. */
function backgrounds(theme: Theme): [string, Rgb][] {
  const plain = role(theme, 'background').rgb;
  const backdrops: [string, Rgb][] = [
    ['plain backdrop', plain],
    ...tints.map(({ role: r, share }): [string, Rgb] => [`${r} backdrop`, over(role(theme, r).rgb, share, plain)]),
  ];
  return backdrops.flatMap(([name, backdrop]) => {
    const page = layer(theme, 'surface', backdrop, pageShare);
    const panel = layer(theme, 'surface', page);
    const rows: [string, Rgb][] = [
      ['page', page],
      ['panel', panel],
      ['alternate row', layer(theme, 'surface-sunken', panel)],
      ['open row', layer(theme, 'blue-soft', panel)],
      ['selected row', layer(theme, 'purple-soft', panel)],
    ];
    return rows.map(([where, rgb]): [string, Rgb] => [`${where} over the ${name}`, rgb]);
  });
}

describe('coloured text over the soft backdrop', () => {
  it('the backdrop has its three tints and the page area lets it through', () => {
    expect(tints.map((t) => t.role)).toEqual(['purple', 'blue', 'green']);
    expect(pageShare).toBeGreaterThan(0);
    expect(pageShare).toBeLessThan(1);
  });

  const cases = (['light', 'dark'] as const).flatMap((theme) =>
    (['green', 'blue', 'red', 'amber'] as const).flatMap((name) =>
      [false, true].map((onTint) => [name, theme, onTint ? 'on its own tint' : 'as plain text', onTint] as const),
    ),
  );

  it.each(cases)('the %s ink in %s keeps 4.5:1 %s', (name, theme, _, onTint) => {
    const text = ink(theme, name);
    const shortfalls = backgrounds(theme)
      .map(([where, rgb]) => [where, contrast(text, onTint ? layer(theme, `${name}-soft`, rgb) : rgb)] as const)
      .filter(([, ratio]) => ratio < 4.5)
      .map(([where, ratio]) => `${ratio.toFixed(2)}:1 on the ${where}`);
    expect(shortfalls).toEqual([]);
  });
});
