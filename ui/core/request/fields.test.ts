import { describe, expect, it } from 'vitest';
import { finiteNumber, isFields, member, positiveNumber, records, text, textOrNone } from './fields';

describe('reading members of an answer', () => {
  it.each([
    ['a text', 'abc', 'abc', 'abc', 0, 0],
    ['an empty text', '', '', null, 0, 0],
    ['a number', 42, '', null, 42, 42],
    ['a negative number', -3, '', null, -3, 0],
    ['zero', 0, '', null, 0, 0],
    ['not a number', Number.NaN, '', null, 0, 0],
    ['infinity', Number.POSITIVE_INFINITY, '', null, 0, 0],
    ['null', null, '', null, 0, 0],
    ['missing', undefined, '', null, 0, 0],
    ['an object', { a: 1 }, '', null, 0, 0],
  ])('%s', (_name, value, asText, asTextOrNone, asFinite, asPositive) => {
    expect(text(value)).toBe(asText);
    expect(textOrNone(value)).toBe(asTextOrNone);
    expect(finiteNumber(value)).toBe(asFinite);
    expect(positiveNumber(value)).toBe(asPositive);
  });

  it.each([
    [{ a: 1 }, true],
    [[], false],
    [null, false],
    ['x', false],
  ])('%j is an object: %s', (value, expected) => {
    expect(isFields(value)).toBe(expected);
  });

  it.each([
    [{ a: 1 }, 1],
    [null, undefined],
    ['a', undefined],
    [{ b: 1 }, undefined],
  ])('member a of %j is %j', (body, expected) => {
    expect(member(body, 'a')).toBe(expected);
  });

  it.each([
    ['a list keeps its objects', [{ a: 1 }, null, 'x', 3, { b: 2 }], [{ a: 1 }, { b: 2 }]],
    ['an object is no list', { items: [{ a: 1 }] }, []],
    ['nothing is no list', undefined, []],
  ])('%s', (_name, value, expected) => {
    expect(records(value)).toEqual(expected);
  });
});
