import { describe, expect, it } from 'vitest';
import { memoryStore, refusingStore } from '../../core/testing/memory-store';
import { activeTab, OPEN_TABS_KEY, readOpenTabs, withTabClosed, withTabOpened, writeOpenTabs } from './open-tabs';

const fleet = new Set(['a', 'b', 'c']);

describe('reading the open tabs', () => {
  it.each([
    ['a list of fleet ids', '["b","a"]', ['b', 'a']],
    ['an id no longer in the fleet', '["a","gone","c"]', ['a', 'c']],
    ['the same id twice', '["a","a"]', ['a']],
    ['values that are not ids', '["a",3,null,{"id":"b"}]', ['a']],
    ['text that is not JSON', '["a",', []],
    ['JSON that is not a list', '{"a":1}', []],
    ['an empty list', '[]', []],
  ])('%s', (_case, stored, tabs) => {
    const { guarded } = memoryStore({ [OPEN_TABS_KEY]: stored });
    expect(readOpenTabs(guarded, fleet)).toEqual(tabs);
  });

  it('reads none when nothing is stored', () => {
    expect(readOpenTabs(memoryStore().guarded, fleet)).toEqual([]);
  });

  it('reads none from a store that throws', () => {
    expect(readOpenTabs(refusingStore(), fleet)).toEqual([]);
  });
});

describe('writing the open tabs', () => {
  it('stores them as a JSON list of ids that reads back the same', () => {
    const { values, guarded } = memoryStore();
    writeOpenTabs(guarded, ['c', 'a']);
    expect(values.get(OPEN_TABS_KEY)).toBe('["c","a"]');
    expect(readOpenTabs(guarded, fleet)).toEqual(['c', 'a']);
  });

  it('does not throw when the store refuses', () => {
    expect(() => writeOpenTabs(refusingStore(), ['a'])).not.toThrow();
  });
});

describe('opening and closing tabs', () => {
  it.each([
    [[], 'a', ['a']],
    [['a'], 'b', ['a', 'b']],
    [['b', 'a'], 'a', ['b', 'a']],
  ])('opening in %j the tab %s gives %j', (open, id, after) => {
    expect(withTabOpened(open, id)).toEqual(after);
  });

  it.each([
    [['a', 'b', 'c'], 'b', ['a', 'c']],
    [['a'], 'a', []],
    [['a'], 'z', ['a']],
  ])('closing in %j the tab %s gives %j', (open, id, after) => {
    expect(withTabClosed(open, id)).toEqual(after);
  });
});

describe('the active tab', () => {
  it.each([
    ['the chosen tab while it is open', 'b', ['a', 'b'], 'b'],
    ['the first tab when the chosen one was closed', 'b', ['a', 'c'], 'a'],
    ['the first tab when none is chosen', null, ['c', 'a'], 'c'],
    ['none when no tab is open', 'a', [], null],
    ['none when nothing is chosen or open', null, [], null],
  ])('is %s', (_case, chosen, open, active) => {
    expect(activeTab(chosen, open)).toBe(active);
  });

  it('moves to the first remaining tab when the active one is closed', () => {
    const open = ['a', 'b', 'c'];
    expect(activeTab('b', withTabClosed(open, 'b'))).toBe('a');
  });
});
