import { describe, expect, it } from 'vitest';
import { barFill, MEMORY_TABLE_THRESHOLDS, STANDARD_THRESHOLDS, usageGauge, type UsageGauge } from './gauges';

describe('usage gauge', () => {
  it.each([
    ['80.4 rounds to 80, not above 80', 80.4, STANDARD_THRESHOLDS, '80%', 'amber', 'Moderate', 'amber'],
    ['80.6 rounds to 81', 80.6, STANDARD_THRESHOLDS, '81%', 'red', 'High', 'red'],
    ['60 exactly', 60, STANDARD_THRESHOLDS, '60%', 'blue', 'Normal', 'gray3'],
    ['60.5 rounds to 61', 60.5, STANDARD_THRESHOLDS, '61%', 'amber', 'Moderate', 'amber'],
    ['zero', 0, STANDARD_THRESHOLDS, '0%', 'blue', 'Normal', 'gray3'],
    ['memory 82 on a dashboard card', 82, STANDARD_THRESHOLDS, '82%', 'red', 'High', 'red'],
    ['memory 82 in the machines table', 82, MEMORY_TABLE_THRESHOLDS, '82%', 'amber', 'Moderate', 'amber'],
    ['memory 86 in the machines table', 86, MEMORY_TABLE_THRESHOLDS, '86%', 'red', 'High', 'red'],
    ['memory 70 in the machines table', 70, MEMORY_TABLE_THRESHOLDS, '70%', 'blue', 'Normal', 'gray3'],
    ['above 100', 130, STANDARD_THRESHOLDS, '130%', 'red', 'High', 'red'],
  ])('%s', (_name, value, thresholds, text, colour, verdict, verdictColour) => {
    expect(usageGauge(value, thresholds)).toMatchObject({ text, colour, verdict, verdictColour, measured: true });
  });

  it.each([
    ['no value', null],
    ['an absent value', undefined],
    ['not a number', Number.NaN],
  ])('%s is not reported', (_name, value) => {
    expect(usageGauge(value)).toEqual<UsageGauge>({
      text: '—',
      colour: 'gray3',
      verdict: 'Not reported',
      verdictColour: 'gray3',
      measured: false,
      percent: 0,
    });
  });
});

describe('gauge bar', () => {
  it.each([
    ['a measured value fills its percent', 42.2, 42],
    ['above 100 fills the bar', 130, 100],
    ['below 0 leaves it empty', -5, 0],
    ['an unmeasured value shows an empty track', null, 0],
  ])('%s', (_name, value, fill) => {
    expect(barFill(usageGauge(value))).toBe(fill);
  });
});
