import { test, mock } from 'node:test';
import assert from 'node:assert/strict';
import { tileView } from '../../web/assets/lib/studio.js';

test('what a tile shows, whatever its callbacks do', () => {
  const warn = mock.method(console, 'warn', () => {});
  const boom = () => { throw new Error('boom'); };
  const cases = [
    [{ key: 'a', text: () => ({ main: '50 gal', sub: '1:100', html: '<b>x</b>' }) }, { visible: true, main: '50 gal', sub: '1:100', html: '<b>x</b>' }],
    [{ key: 'b', text: () => ({ main: 0 }) }, { visible: true, main: '0', sub: '', html: '' }],
    [{ key: 'c', text: () => null }, { visible: true, main: '', sub: '', html: '' }],
    [{ key: 'd' }, { visible: true, main: '', sub: '', html: '' }],
    [{ key: 'e', text: boom }, { visible: true, main: '', sub: '', html: '' }],
    [{ key: 'f', visible: () => false, text: boom }, { visible: false }],
    [{ key: 'g', visible: boom }, { visible: false }],
    [{ key: 'h', visible: () => 0, text: () => ({ main: 'shown' }) }, { visible: false }],
    [{ key: 'i', visible: () => true, text: () => ({ main: 'shown' }) }, { visible: true, main: 'shown', sub: '', html: '' }],
  ];
  for (const [tile, expected] of cases) assert.deepEqual(tileView(tile), expected, tile.key);
  assert.deepEqual(warn.mock.calls.map((c) => c.arguments.slice(0, 2)), [['studio tile', 'e']], 'only a failing text() is logged');
  warn.mock.restore();
});
