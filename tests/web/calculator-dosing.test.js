import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import {
  calculate, doseRow, resolveTank, loadRows, withProduct, normalizeFoliarRow, mergesNpkCells, orphanText,
} from '../../web/assets/tools/calculator/dosing.js';
import { formatAmount, formatConcentration, formatVolume } from '../../web/assets/tools/calculator/format.js';
import { mixingBlocks, mixingSteps } from '../../web/assets/tools/calculator/mixing.js';

const close = (actual, expected, eps = 1e-6) => assert.ok(Math.abs(actual - expected) < eps, `${actual} ≠ ${expected}`);

const P = {
  calNit: { name: 'Calcium Nitrate', npk: '15.5-0-0', Ca: 19, nh4pct: 7 },
  epsom: { name: 'Magnesium Sulfate', npk: '0-0-0', Mg: 10, S: 13 },
  partA: { name: "Jack's Part A", npk: '5-12-26', Mg: 6.3, S: 8.5, Fe: 0.3, Mn: 0.05, Zn: 0.015, Cu: 0.015, B: 0.05, Mo: 0.019, nh4pct: 0 },
  kno3: { name: 'Potassium Nitrate', npk: '13.6-0-46' },
  feChelate: { name: 'Iron EDTA', npk: '0-0-0', Fe: 13 },
  silica: { name: 'Pro-Tekt', npk: '0-0-3', Si: 3.6, density: 1.25 },
  micro: { name: 'Micro Mix', npk: '0-0-0', Fe: 7, Mn: 2, Zn: 0.4, Cu: 0.1 },
  liquid: { name: 'Liquid Cal', npk: '10-0-0', Ca: 12, density: 1.25 },
};
const products = Object.values(P);
const row = (fertName, baseElement, basePPM, tank = '') => ({ fertName, baseElement, basePPM, tank });
const twoTanks = (extra = {}) => ({
  systemType: 'injector',
  tanks: [{ name: 'Tank A', ratio: 100, batch: 5 }, { name: 'Tank B', ratio: 100, batch: 5 }],
  ...extra,
});

describe('worked cases', () => {
  test('calcium nitrate on N at 155 ppm in a 50-gallon reservoir', () => {
    const r = calculate({ setup: { systemType: 'reservoir', reservoirVolume: 50 }, units: 'imperial', rows: [row('Calcium Nitrate', 'N', 155)], products });
    const dosed = r.rows[0];
    close(dosed.dose.gPerL, 1);
    close(r.totals.Ca, 190);
    close(r.totals.N, 155);
    close(dosed.amountG, 189.2705);
    assert.equal(formatAmount(dosed.amountG, 'imperial'), '6.68 oz');
    assert.equal(formatConcentration(dosed.concGperL, 'metric'), '1 g/L');
  });

  test('the same in a 1:100 injector tank with a 5-gallon concentrate', () => {
    const r = calculate({ setup: twoTanks(), units: 'imperial', rows: [row('Calcium Nitrate', 'N', 155)], products });
    const [tank] = r.tankDoses;
    close(tank.concGperL, 100);
    assert.equal(formatConcentration(tank.concGperL, 'imperial'), '378.54 g/gal');
    close(tank.totalMass, 1892.705);
    assert.equal(formatAmount(tank.totalMass, 'imperial'), '4.17 lb');
    assert.equal(formatVolume(tank.treatsFinalL, 'imperial'), '500 gal');
    assert.deepEqual(tank.gramsInBatch.map((g) => Math.round(g * 10) / 10), [1892.7]);
    assert.equal(r.tankDoses[1].items.length, 0, 'the other tank stays empty');
    assert.equal(tank.overSolubility, false);
  });

  test('a liquid with density 1.25 dosed to 125 g per batch shows 100 mL', () => {
    // 12.5 ppm N → 0.125 g/L → ×100 ratio × 10 L concentrate = 125 g
    const r = calculate({
      setup: { systemType: 'injector', tanks: [{ name: 'Tank A', ratio: 100, batch: 10 }] },
      units: 'metric',
      rows: [row('Liquid Cal', 'N', 12.5)],
      products,
    });
    close(r.tankDoses[0].totalMass, 125);
    assert.equal(formatAmount(r.rows[0].amountG, 'metric', P.liquid.density), '100 mL');
  });
});

describe('rows', () => {
  test('rows that give no dose', () => {
    const cases = [
      ['empty row', row('None', 'N', 100)],
      ['unknown product', row('Nothing Like It', 'N', 100)],
      ['product without the base element', row('Magnesium Sulfate', 'N', 100)],
    ];
    for (const [what, r] of cases) {
      const out = calculate({ setup: {}, units: 'metric', rows: [r], products });
      assert.equal(out.rows[0].dose, null, what);
      assert.equal(out.totals.N, 0, what);
    }
  });

  test('every nutrient of the product follows in its fixed ratio', () => {
    const d = doseRow(P.partA, 'P', 50);
    close(d.gPerL, 50 / (10 * 12 * 0.4364));
    close(d.kPpm, 26 * 0.8301 * 10 * d.gPerL);
    close(d.micros.Mg, 6.3 * 10 * d.gPerL);
    assert.equal(d.npk, '5-12-26');
  });

  test('older tank indexes become names; a recipe without rows gets three empty ones', () => {
    const tanks = [{ name: 'Cal', ratio: 100, batch: 5 }, { name: 'Grow', ratio: 100, batch: 5 }];
    assert.deepEqual(loadRows([{ fertName: 'Urea', tank: 1 }, { fertName: 'Urea', tank: 7 }], tanks).map((r) => r.tank), ['Grow', '']);
    assert.deepEqual(loadRows(undefined, tanks), Array(3).fill({ fertName: 'None', baseElement: 'N', basePPM: 0, tank: '' }));
  });

  test('picking a silica product doses the row on Si', () => {
    assert.equal(withProduct(row('None', 'K', 10), 'Pro-Tekt', P.silica).baseElement, 'Si');
    assert.equal(withProduct(row('None', 'K', 10), 'Potassium Nitrate', P.kno3).baseElement, 'K');
  });

  test('N/P/K cells merge for a 0-0-0 product or a row dosed on another element', () => {
    assert.equal(mergesNpkCells(P.epsom, 'Mg'), true);
    assert.equal(mergesNpkCells(P.calNit, 'Ca'), true);
    assert.equal(mergesNpkCells(P.calNit, 'N'), false);
  });
});

describe('tanks', () => {
  const tanks = [{ name: 'Acid', acid: true }, { name: 'A' }, { name: 'B' }];
  test('a row resolves to its tank, the first non-acid tank, or none', () => {
    const cases = [
      ['', 1], [undefined, 1], [null, 1], ['B', 2], ['A', 1], ['Acid', 1], ['Gone', -1],
      [0, 1], [2, 2], [9, 2], [-3, 1],
    ];
    for (const [ref, want] of cases) assert.equal(resolveTank(ref, tanks), want, String(ref));
  });

  test('a row whose tank was renamed away is an orphan: flagged, out of the totals and the guide', () => {
    const r = calculate({
      setup: twoTanks(),
      units: 'imperial',
      rows: [row('Calcium Nitrate', 'N', 150, 'Tank A'), row('Magnesium Sulfate', 'Mg', 50, 'Old Tank')],
      products,
    });
    assert.deepEqual(r.orphans, ['Magnesium Sulfate']);
    assert.equal(r.totals.Mg, 0);
    assert.equal(r.rows[1].dose, null);
    assert.equal(r.orphanText, "1 ingredient has no tank. Magnesium Sulfate is not in this recipe's tanks. Pick a tank in the table above, or add the tank under Tanks. Until then it is left out of the totals and the mixing guide.");
    const guide = mixingBlocks(r).flatMap((b) => mixingSteps(b, 'imperial')).join('\n');
    assert.doesNotMatch(guide, /Magnesium Sulfate/);
    assert.match(guide, /Calcium Nitrate/);
  });

  test('orphan text for several rows', () => {
    assert.equal(orphanText(['A', 'B']), "2 ingredients have no tank. A, B are not in this recipe's tanks. Pick a tank in the table above, or add the tank under Tanks. Until then they are left out of the totals and the mixing guide.");
  });

  test('a reservoir system ignores tank names', () => {
    const r = calculate({ setup: { systemType: 'reservoir' }, units: 'metric', rows: [row('Magnesium Sulfate', 'Mg', 50, 'Old Tank')], products });
    assert.deepEqual(r.orphans, []);
    close(r.totals.Mg, 50);
  });

  test('batch tank fill: product per full tank and concentrate drawn from each stock tank', () => {
    const r = calculate({
      setup: { ...twoTanks(), systemType: 'batch', batchTankVolume: 200 },
      units: 'metric',
      rows: [row('Calcium Nitrate', 'N', 155, 'Tank A'), row('Magnesium Sulfate', 'Mg', 50, 'Tank B')],
      products,
    });
    const fill = r.batchFill;
    close(fill.items[0].grams, 200);
    close(fill.items[1].grams, 100);
    close(fill.totalMass, 300);
    assert.deepEqual(fill.draws.map((d) => [d.name, d.drawL, d.batches]), [['Tank A', 2, 0.4], ['Tank B', 2, 0.4]]);
  });
});

describe('totals and water', () => {
  test('tested water adds to the totals and is the first source', () => {
    const setup = { systemType: 'reservoir', sourceWater: { type: 'tap', tested: true, ppm: { Ca: 40, N: 5, Mg: 10 } } };
    const r = calculate({ setup, units: 'metric', rows: [row('Calcium Nitrate', 'N', 150)], products });
    close(r.totals.Ca, 40 + 150 / 15.5 * 19);
    close(r.totals.N, 155);
    const ca = r.sources.Ca;
    assert.equal(ca.bar[0].label, 'Source water · Tap / City');
    assert.equal(ca.bar[0].color, '#2a78d6');
    assert.equal(ca.bar[1].color, '#eb6834');
    assert.deepEqual(ca.list.map((x) => x.label), ['Calcium Nitrate', 'Source water · Tap / City']);
    assert.equal(ca.list[0].pct + ca.list[1].pct, 100);
  });

  test('untested or pure water adds nothing', () => {
    for (const sourceWater of [{ type: 'tap', tested: false, ppm: { Ca: 40 } }, { type: 'ro', tested: true, ppm: { Ca: 40 } }]) {
      const r = calculate({ setup: { sourceWater }, units: 'metric', rows: [], products });
      assert.equal(r.totals.Ca, 0);
    }
  });

  test('nitrogen forms: declared ammonium and urea, water N as nitrate, undeclared products named', () => {
    const urea = { name: 'Urea', npk: '46-0-0', ureapct: 100 };
    const r = calculate({
      setup: { sourceWater: { type: 'well', tested: true, ppm: { N: 10 } } },
      units: 'metric',
      rows: [row('Calcium Nitrate', 'N', 100), row('Urea', 'N', 20), row('Potassium Nitrate', 'K', 100)],
      products: [...products, urea],
    });
    const n = r.nitrogen;
    const kno3N = (100 / (46 * 0.8301 * 10)) * 13.6 * 10;
    close(n.total, 130 + kno3N);
    close(n.nh4, 7);
    close(n.urea, 20);
    close(n.unknown, kno3N);
    close(n.no3, 10 + 93);
    close(n.reducedPct, (27 / 130) * 100);
    assert.deepEqual(n.unknownNames, ['Potassium Nitrate']);
  });

  test('acid additions join the totals and the sources', () => {
    const extras = [{ kind: 'acid', label: 'Nitric acid · acid', ppm: { N: 12 } }];
    const r = calculate({ setup: {}, units: 'metric', rows: [], products, extras });
    close(r.totals.N, 12);
    assert.equal(r.sources.N.list[0].label, 'Nitric acid · acid');
    close(r.nitrogen.no3, 12);
  });

  test('foliar rows are dosed against their spray strength and left out of the totals', () => {
    const r = calculate({ setup: {}, units: 'metric', rows: [], foliar: [{ fertName: 'Calcium Nitrate', baseElement: 'Ca', basePPM: 190 }], products });
    close(r.foliar[0].dose.gPerL, 1);
    assert.equal(r.totals.Ca, 0);
    assert.equal(normalizeFoliarRow({ baseElement: 'P' }).baseElement, 'Ca');
  });
});
