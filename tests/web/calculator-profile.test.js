import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { targetStatus, profileScale, nh4Tone } from '../../web/assets/tools/calculator/status.js';
import { profileOf, otherTargets, nh4Share, unknownFormText } from '../../web/assets/tools/calculator/profile.js';
import { calculate } from '../../web/assets/tools/calculator/dosing.js';
import { shareText, slugOf, reportFileName, reportIngredients, npkRatioText } from '../../web/assets/tools/calculator/report.js';

describe('status against a target', () => {
  test('labels and tones', () => {
    const cases = [
      // el, value, target, label, tone
      ['Cl', 30, 50, 'Under limit', 'ideal'],
      ['Cl', 50, 50, 'Under limit', 'ideal'],
      ['Cl', 80, 50, 'Over limit', 'high'],
      ['Cl', 120, 50, 'Over twice the limit', 'high'],
      ['Na', 101, 50, 'Over twice the limit', 'high'],
      ['S', 200, 60, 'Enough', 'ideal'],
      ['S', 50, 60, 'Below target', 'low'],
      ['S', 29, 60, 'Under half the target', 'low'],
      ['N', 150, 150, 'On target', 'ideal'],
      ['N', 134, 150, 'Below target', 'low'],
      ['N', 119, 150, 'Well below target', 'low'],
      ['K', 170, 150, 'Above target', 'high'],
      ['K', 188, 150, 'Well above target', 'high'],
      ['Ca', 140, 180, 'Below target', 'low'],
      ['Ca', 130, 180, 'Well below target', 'low'],
      ['Mg', 66, 50, 'Above target', 'high'],
      ['Mg', 67, 50, 'Well above target', 'high'],
      ['Fe', 2.4, 1, 'On target', 'ideal'],
      ['Fe', 2.6, 1, 'Over twice the target', 'high'],
      ['Fe', 0.4, 1, 'Under half the target', 'low'],
      ['Fe', 0.7, 1, 'Below target', 'low'],
      ['Fe', 3, 0, 'no target', null],
    ];
    for (const [el, value, target, label, tone] of cases) {
      assert.deepEqual([targetStatus(el, value, target).label, targetStatus(el, value, target).tone], [label, tone], `${el} ${value}/${target}`);
    }
  });

  test('the profile badges leave the far mark out', () => {
    assert.equal(targetStatus('Cl', 120, 50, { withFar: false }).label, 'Over limit');
    assert.equal(targetStatus('N', 100, 150, { withFar: false }).label, 'Below target');
  });

  test('scale and band', () => {
    const n = profileScale('N', 150, 100);
    const near = (a, b) => assert.ok(Math.abs(a - b) < 1e-9, `${a} ≠ ${b}`);
    assert.equal(n.max, 172.5);
    near(n.bandFrom, 90 / 1.725);
    near(n.bandTo, 110 / 1.725);
    near(n.marker, 150 / 1.725);
    assert.equal(profileScale('N', 50, 100).max, 160);
    const cl = profileScale('Cl', 30, 50);
    assert.deepEqual([cl.max, cl.bandFrom, cl.bandTo], [80, 0, 62.5]);
    const s = profileScale('S', 10, 60);
    assert.deepEqual([s.bandFrom, s.bandTo], [56.25, 100]);
  });

  test('ammonium share tone', () => {
    assert.deepEqual([nh4Tone(10, 10), nh4Tone(3, 10), nh4Tone(16, 10), nh4Tone(10, 0)], ['ideal', 'low', 'high', null]);
  });
});

const products = [
  { name: 'Calcium Nitrate', npk: '15.5-0-0', Ca: 19, nh4pct: 7 },
  { name: 'Potassium Nitrate', npk: '13.6-0-46' },
  { name: 'Magnesium Sulfate', npk: '0-0-0', Mg: 10, S: 13 },
];
const targets = { targetN: 150, targetP: 50, targetK: 200, targetMicros: { Ca: 180, S: 60, Cl: 50 }, targetNh4Pct: 10 };

describe('profile', () => {
  test('with no tested water and no products there are no other nutrients', () => {
    const r = calculate({ setup: {}, units: 'metric', rows: [], products });
    const p = profileOf(r, {});
    assert.deepEqual(p.main.map((m) => m.el), ['N', 'P', 'K']);
    assert.equal(p.others.length, 0);
    assert.equal(p.notPresentText, 'No other nutrients in this recipe yet.');
  });

  test('present, targeted and sprayed nutrients show; the rest are listed as not present', () => {
    const r = calculate({
      setup: {},
      units: 'metric',
      rows: [{ fertName: 'Calcium Nitrate', baseElement: 'N', basePPM: 155 }],
      foliar: [{ fertName: 'Magnesium Sulfate', baseElement: 'Zn', basePPM: 0 }, { fertName: 'Calcium Nitrate', baseElement: 'Ca', basePPM: 500 }],
      products,
    });
    const p = profileOf(r, targets);
    assert.deepEqual(p.others.map((o) => o.el), ['Ca', 'S', 'Zn', 'Cl']);
    assert.deepEqual(p.others.find((o) => o.el === 'Zn').foliar, ['Magnesium Sulfate · spray strength not set']);
    assert.deepEqual(p.others.find((o) => o.el === 'Ca').foliar, ['Calcium Nitrate · 500 ppm Ca in the spray']);
    assert.equal(p.notPresentText, 'Not present: Mg, B, Cu, Fe, Mn, Mo, Si, Na');
    assert.deepEqual(otherTargets(r, targets).map((o) => o.targetText), ['180', '≥ 60', '≤ 50']);
    assert.equal(nh4Share(r, targets).text, '7% ammonium + urea / 10% target');
  });

  test('products without an N form are named', () => {
    const r = calculate({ setup: {}, units: 'metric', rows: [{ fertName: 'Potassium Nitrate', baseElement: 'K', basePPM: 100 }], products });
    assert.equal(nh4Share(r, targets), null);
    assert.equal(unknownFormText(r, false), 'No N form entered for Potassium Nitrate. Add the ammoniacal and urea N from the label in My Fertilizers');
  });
});

describe('feed report', () => {
  test('file name slug', () => {
    const cases = [['Tomato — Bloom #2', 'tomato-bloom-2'], ['  ', 'recipe'], ['***', 'recipe'], ['Lettuce', 'lettuce']];
    for (const [name, slug] of cases) assert.equal(slugOf(name), slug);
    assert.equal(reportFileName('My Feed', new Date(2026, 0, 5)), 'corvane-fertigation-my-feed-2026-01-05.pdf');
  });

  test('ingredients by tank then mixing rank, numbered per tank; share text carries the key lines', () => {
    const r = calculate({
      setup: { systemType: 'injector', tanks: [{ name: 'A', ratio: 100, batch: 5 }, { name: 'B', ratio: 100, batch: 5 }] },
      units: 'imperial',
      rows: [
        { fertName: 'Potassium Nitrate', baseElement: 'K', basePPM: 150, tank: 'B' },
        { fertName: 'Calcium Nitrate', baseElement: 'N', basePPM: 155, tank: 'A' },
        { fertName: 'Magnesium Sulfate', baseElement: 'Mg', basePPM: 50, tank: 'B' },
      ],
      products,
    });
    const list = reportIngredients(r);
    assert.deepEqual(list.map((i) => [i.no, i.name, i.tank]), [[1, 'Calcium Nitrate', 'A'], [1, 'Magnesium Sulfate', 'B'], [2, 'Potassium Nitrate', 'B']]);
    assert.equal(list[0].amount, '4.17 lb');
    assert.equal(list[0].dosedOn, 'N @ 155 ppm');
    const text = shareText(r, { name: 'Tomato', ...targets }, { date: new Date(2026, 4, 1) });
    const lines = text.split('\n');
    assert.equal(lines[0], 'Tomato - Fertigation Recipe');
    assert.equal(lines[1], 'Injector (Direct Feed)');
    assert.ok(lines.includes('  1. Calcium Nitrate - 4.17 lb (A) · dosed on N @ 155 ppm'));
    assert.ok(lines.includes('  · Source water - as supplied (RO (Reverse Osmosis))'));
    assert.ok(lines.includes('PROFILE (ppm)'));
    assert.ok(lines.some((l) => /^ {2}Cl 0 of 50 · Under limit$/.test(l)));
    assert.ok(lines.includes('A (5 gal concentrate · 1:100)'));
    assert.equal(npkRatioText({ N: 100, P: 50, K: 150 }), '1 : 0.5 : 1.5');
  });
});
