import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  formatAmount, formatConcentration, formatPpmValue, formatVolume, injectionText, toLitres,
} from '../../web/assets/tools/calculator/format.js';

test('amounts switch units at their boundaries', () => {
  const cases = [
    // grams, units, density, shown
    [189.2705, 'imperial', null, '6.68 oz'],
    [1892.705, 'imperial', null, '4.17 lb'],
    [453.59237, 'imperial', null, '1 lb'],
    [453.5, 'imperial', null, '16 oz'],
    [0.2835, 'imperial', null, '0.01 oz'],
    [0.28, 'imperial', null, '0.28 g'],
    [0.0099, 'imperial', null, '9.9 mg'],
    [0.0099, 'metric', null, '9.9 mg'],
    [0.01, 'metric', null, '0.01 g'],
    [9.996, 'metric', null, '10 g'],
    [9.994, 'metric', null, '9.99 g'],
    [189.2705, 'metric', null, '189.3 g'],
    [999.9, 'metric', null, '999.9 g'],
    [1000, 'metric', null, '1 kg'],
    [1892.705, 'metric', null, '1.89 kg'],
    [12345.6, 'metric', null, '12.35 kg'],
    [125, 'imperial', 1.25, '100 mL'],
    [125, 'metric', 1.25, '100 mL'],
    [1249.9, 'metric', 1.25, '999.9 mL'],
    [1250, 'metric', 1.25, '1 L'],
    [3000, 'imperial', 1.2, '2.5 L'],
    [0.5, 'metric', 1.25, '0.4 mL'],
    [12.4, 'metric', 1.25, '9.92 mL'],
    [0, 'metric', null, '0 g'],
  ];
  for (const [g, units, density, shown] of cases) {
    assert.equal(formatAmount(g, units, density), shown, `${g} g ${units} density ${density}`);
  }
});

test('concentrations read per litre or per US gallon', () => {
  const cases = [
    [100, 'metric', '100 g/L'],
    [100, 'imperial', '378.54 g/gal'],
    [0.1234, 'metric', '0.123 g/L'],
    [0.2, 'imperial', '0.757 g/gal'],
    [1.005, 'metric', '1.01 g/L'],
    [2500, 'metric', '2,500 g/L'],
  ];
  for (const [gPerL, units, shown] of cases) assert.equal(formatConcentration(gPerL, units), shown);
});

test('ppm values keep the precision their size deserves', () => {
  const cases = [
    [0, '0'], [0.004, '<0.01'], [-0.004, '<0.01'], [0.005, '0.01'], [0.456, '0.46'], [1, '1'],
    [1.25, '1.3'], [9.94, '9.9'], [10.4, '10'], [155, '155'], [1234.6, '1,235'],
  ];
  for (const [ppm, shown] of cases) assert.equal(formatPpmValue(ppm), shown, String(ppm));
});

test('volumes show one decimal in the user unit', () => {
  assert.equal(formatVolume(toLitres(500, 'imperial'), 'imperial'), '500 gal');
  assert.equal(formatVolume(toLitres(5, 'imperial'), 'metric'), '18.9 L');
  assert.equal(formatVolume(20, 'metric'), '20 L');
  assert.equal(toLitres(50, 'imperial'), 50 * 3.78541);
});

test('injection share of a ratio', () => {
  const cases = [[100, '≈ 1.00% injection'], [200, '≈ 0.500% injection'], [300, '≈ 0.333% injection'], [1, '≈ 100.00% injection'], [50, '≈ 2.00% injection'], [0, '']];
  for (const [ratio, text] of cases) assert.equal(injectionText(ratio), text);
});
