import { test } from 'node:test';
import assert from 'node:assert/strict';
import { initialMode, withMode, parseModes } from '../../web/assets/lib/uimode.js';

const stored = JSON.stringify({ ph: 'advanced', lighting: 'expert', soiltest: 'bogus' });
const gardener = JSON.stringify({ quickView: 'gardener' });

test('the starting mode: address, then the remembered mode, then the quick view', () => {
  const cases = [
    // [param, stored, toolprefs, toolKey, hasExpert] → mode
    ['simple', stored, null, 'ph', false, 'simple'],
    ['expert', stored, null, 'ph', false, 'advanced'],
    ['expert', stored, null, 'lighting', true, 'expert'],
    ['EXPERT', null, gardener, 'lighting', true, 'simple'],
    [null, stored, gardener, 'ph', false, 'advanced'],
    [null, stored, null, 'lighting', false, 'advanced'],
    [null, stored, null, 'lighting', true, 'expert'],
    [null, stored, gardener, 'soiltest', false, 'simple'],
    [null, null, JSON.stringify({ quickView: 'lawndad' }), 'x', false, 'simple'],
    [null, null, JSON.stringify({ quickView: 'homeowner' }), 'x', false, 'simple'],
    [null, null, JSON.stringify({ quickView: 'landscaper' }), 'x', false, 'simple'],
    [null, null, JSON.stringify({ quickView: 'grower' }), 'x', false, 'advanced'],
    [null, null, null, 'x', false, 'advanced'],
    [null, '{not json', '[1,2]', 'x', false, 'advanced'],
    [null, '["simple"]', 'null', 'x', false, 'advanced'],
    [null, JSON.stringify({ toString: 'simple' }), null, 'toString', false, 'simple'],
    [null, JSON.stringify({}), null, 'toString', false, 'advanced'],
  ];
  for (const [param, st, prefs, toolKey, hasExpert, expected] of cases) {
    assert.equal(initialMode({ param, stored: st, toolprefs: prefs, toolKey, hasExpert }), expected,
      JSON.stringify({ param, st, prefs, toolKey, hasExpert }));
  }
});

test('choosing a mode keeps the other tools\' modes', () => {
  assert.deepEqual(JSON.parse(withMode(stored, 'ph', 'simple')), { ph: 'simple', lighting: 'expert', soiltest: 'bogus' });
  assert.deepEqual(JSON.parse(withMode('garbage', 'ph', 'simple')), { ph: 'simple' });
  assert.deepEqual(parseModes(null), {});
});
