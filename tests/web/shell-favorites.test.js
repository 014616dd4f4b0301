import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  favoriteMenuItems, readFavoriteNames, readFavorites, saveFavorites, toggleFavorite,
} from '../../web/assets/lib/favorites.js';

function memoryStorage(entries = {}) {
  const map = new Map(Object.entries(entries));
  return {
    getItem: (k) => (map.has(k) ? map.get(k) : null),
    setItem: (k, v) => map.set(k, String(v)),
    removeItem: (k) => map.delete(k),
    dump: () => Object.fromEntries(map),
  };
}

test('favorites read back what was stored; unreadable or odd entries count as empty', () => {
  const cases = [
    [undefined, []],
    ['not json', []],
    ['{"a":1}', []],
    ['null', []],
    ['["dli-map","lime"]', ['dli-map', 'lime']],
    ['["lime",3,null,"lime","ph-adjustment"]', ['lime', 'ph-adjustment']],
  ];
  for (const [raw, want] of cases) {
    const store = memoryStorage(raw === undefined ? {} : { 'plenk:favorites': raw });
    assert.deepEqual(readFavorites(store), want, String(raw));
  }
  assert.deepEqual(readFavoriteNames(memoryStorage({ 'plenk:favnames': '[1]' })), {});
  assert.deepEqual(readFavoriteNames(memoryStorage({ 'plenk:favnames': '{"lime":"Lime Calculator","x":5}' })),
    { lime: 'Lime Calculator' });
});

test('a storage that throws reads as empty and a failed save reports false', () => {
  const broken = { getItem() { throw new Error('denied'); }, setItem() { throw new Error('full'); } };
  assert.deepEqual(readFavorites(broken), []);
  assert.deepEqual(readFavoriteNames(broken), {});
  assert.equal(saveFavorites(broken, ['lime']), false);
});

test('starring appends at the end, unstarring removes, and the input list is not changed', () => {
  const start = ['lime', 'dli-map'];
  assert.deepEqual(toggleFavorite(start, 'ec-ppm'), ['lime', 'dli-map', 'ec-ppm']);
  assert.deepEqual(toggleFavorite(start, 'lime'), ['dli-map']);
  assert.deepEqual(start, ['lime', 'dli-map']);
});

test('menu items follow starring order and skip ids without a name or a page', () => {
  const ids = ['dli-map', 'no-such-tool', 'lime', 'ph-adjustment', 'constructor'];
  const names = { 'dli-map': 'DLI Map', lime: 'Lime Calculator', 'no-such-tool': 'Ghost' };
  assert.deepEqual(favoriteMenuItems(ids, names, 'lime.html'), [
    { id: 'dli-map', name: 'DLI Map', href: 'dlimap.html', active: false },
    { id: 'lime', name: 'Lime Calculator', href: 'lime.html', active: true },
  ]);
});

test('the two cards of the garden planner page both mark the current page', () => {
  const items = favoriteMenuItems(['garden-planner', 'commercial-planner'],
    { 'garden-planner': 'Garden Planner & Scheduler', 'commercial-planner': 'Garden & Bench Planner' },
    'gardenplanner.html');
  assert.deepEqual(items.map((i) => [i.href, i.active]), [['gardenplanner.html', true], ['gardenplanner.html', true]]);
});
