import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  CONVERSIONS, normalizeUnits, unitMarker, systemOf, toMetric, toImperial, convert, unitLabel,
  roundTo, elevationForDisplay, elevationToMetres, convertFields,
} from '../../web/assets/lib/units.js';

test('known conversions give the documented figures', () => {
  const table = [
    ['volume', 50, 189.27],
    ['volume', 1, 3.79],
    ['tankVolume', 50, 189.27],
    ['tankVolume', 5, 18.93],
    ['length', 10, 3.05],
    ['shortLength', 6, 15.24],
    ['temperature', 78, 25.6],
    ['temperature', 32, 0],
    ['temperature', -40, -40],
    ['temperature', 212, 100],
  ];
  for (const [kind, imperial, metric] of table) assert.equal(toMetric(kind, imperial), metric, `${kind} ${imperial}`);
  assert.equal(toImperial('temperature', 25.6), 78.1);
  assert.equal(toImperial('volume', 189.27), 50);
});

test('a temperature difference scales without offset and is left unrounded', () => {
  assert.ok(Math.abs(toMetric('temperatureDifference', 2) - 1.1111) < 1e-4);
  assert.equal(roundTo(toMetric('temperatureDifference', 2), 1), 1.1);
  assert.equal(toImperial('temperatureDifference', 5), 9);
});

test('values round-trip through both systems within the rounding of each kind', () => {
  const samples = [0, 0.5, 1, 2.25, 5, 12.5, 50, 99.99, 250, 1234.56, -3.5];
  for (const [kind, k] of Object.entries(CONVERSIONS)) {
    // One rounding step in each direction can move the value by half a unit of the last place,
    // magnified by the factor on the way back.
    const tolerance = k.decimals == null ? 1e-9 : (0.5 * 10 ** -k.decimals) * (1 + 1 / k.factor) + 1e-9;
    for (const x of samples) {
      const there = toMetric(kind, x);
      const back = toImperial(kind, there);
      assert.ok(Math.abs(back - x) <= tolerance, `${kind}: ${x} → ${there} → ${back}`);
      const exact = toImperial(kind, toMetric(kind, x, { round: false }), { round: false });
      assert.ok(Math.abs(exact - x) < 1e-9, `${kind} unrounded: ${x} → ${exact}`);
    }
  }
});

test('the fertigation volumes switch and switch back to the same numbers', () => {
  for (const gallons of [50, 5, 0.25, 13.7, 1000]) {
    assert.equal(toImperial('tankVolume', toMetric('tankVolume', gallons)), gallons);
  }
});

test('values that are not finite numbers come back unchanged', () => {
  for (const value of ['12', '', null, undefined, NaN, Infinity, { v: 1 }]) {
    assert.equal(toMetric('volume', value), value);
    assert.equal(toImperial('length', value), value);
  }
});

test('convert accepts system names and markers and leaves same-system values alone', () => {
  assert.equal(convert('volume', 50, 'i', 'm'), 189.27);
  assert.equal(convert('volume', 189.27, 'metric', 'imperial'), 50);
  assert.equal(convert('volume', 50.123, 'i', 'imperial'), 50.123);
  assert.throws(() => convert('volume', 1, 'x', 'm'), /unit system/);
  assert.throws(() => convert('furlongs', 1, 'i', 'm'), /conversion kind/);
});

test('unit systems and markers', () => {
  const table = [
    [undefined, 'imperial'],
    ['metric', 'metric'],
    ['Metric', 'imperial'],
    ['imperial', 'imperial'],
    ['m', 'imperial'],
  ];
  for (const [value, want] of table) assert.equal(normalizeUnits(value), want, String(value));
  assert.equal(unitMarker('metric'), 'm');
  assert.equal(unitMarker('imperial'), 'i');
  assert.equal(unitMarker('anything'), 'i');
  assert.equal(systemOf('m'), 'metric');
  assert.equal(systemOf('i'), 'imperial');
  assert.equal(systemOf('x'), null);
  assert.equal(unitLabel('volume', 'metric'), 'L');
  assert.equal(unitLabel('temperature', 'imperial'), '°F');
});

test('elevations show in whole metres or whole feet', () => {
  assert.equal(elevationForDisplay(1609, 'imperial'), 5279);
  assert.equal(elevationForDisplay(1609.4, 'metric'), 1609);
  assert.equal(elevationForDisplay(null, 'metric'), null);
  assert.ok(Math.abs(elevationToMetres(5279, 'imperial') - 1609.04) < 0.01);
  assert.equal(elevationToMetres(300, 'metric'), 300);
  assert.equal(elevationToMetres('300', 'metric'), null);
});

test('rounding is half away from zero and free of binary-fraction slips', () => {
  const table = [
    [1.005, 2, 1.01],
    [2.675, 2, 2.68],
    [-2.5, 0, -3],
    [-0.04, 1, 0],
    [25.55, 1, 25.6],
    [7, null, 7],
  ];
  for (const [value, decimals, want] of table) assert.equal(roundTo(value, decimals), want, `${value} @ ${decimals}`);
  assert.ok(Object.is(roundTo(-0.04, 1), 0), 'no negative zero');
});

test('converting a record converts only the named numeric fields', () => {
  const record = { volume: 50, potHeight: 6, areaL: '', note: 'keep', tankSize: '40', missing: undefined };
  const kinds = { volume: 'volume', potHeight: 'shortLength', areaL: 'length', tankSize: 'tankVolume', absent: 'length' };
  const metric = convertFields(record, kinds, 'i', 'm');
  assert.deepEqual(metric, { volume: 189.27, potHeight: 15.24, areaL: '', note: 'keep', tankSize: '40', missing: undefined });
  assert.equal('absent' in metric, false);
  assert.equal(record.volume, 50, 'the given record is unchanged');
  assert.deepEqual(convertFields({ tankSize: '40', temp: ' 78 ', bad: '4x' }, { tankSize: 'tankVolume', temp: 'temperature', bad: 'length' }, 'imperial', 'metric', { text: true }),
    { tankSize: '151.42', temp: '25.6', bad: '4x' });
  assert.deepEqual(convertFields({ volume: 50 }, { volume: 'volume' }, 'm', 'metric'), { volume: 50 });
});
