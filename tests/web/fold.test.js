import { test } from 'node:test';
import assert from 'node:assert/strict';
import { parseFolds, withFold, foldKey } from '../../web/assets/lib/fold.js';

test('the remembered folds keep only labels marked true', () => {
  const cases = [
    ['{"Tank setup":true,"Water":false,"Odd":1}', { 'Tank setup': true }],
    ['{}', {}],
    ['[true]', {}],
    ['null', {}],
    ['not json', {}],
    [null, {}],
  ];
  for (const [text, expected] of cases) assert.deepEqual(parseFolds(text), expected, String(text));
});

test('folding and unfolding one label leaves the others', () => {
  let text = null;
  text = withFold(text, 'Tank setup', true);
  text = withFold(text, 'Water', true);
  text = withFold(text, 'Tank setup', false);
  assert.deepEqual(JSON.parse(text), { Water: true });
  assert.equal(foldKey('soiltest'), 'fold:soiltest');
});
