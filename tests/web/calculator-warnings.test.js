import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { calculate } from '../../web/assets/tools/calculator/dosing.js';
import {
  mixingRank, referenceSalt, saturation, isOverSolubility, tankWarnings, warningText, SOLUBILITY_G_PER_L,
} from '../../web/assets/tools/calculator/compat.js';
import { mixingBlocks, mixingSteps } from '../../web/assets/tools/calculator/mixing.js';

const P = {
  calNit: { name: 'Calcium Nitrate', npk: '15.5-0-0', Ca: 19 },
  epsom: { name: 'Magnesium Sulfate', npk: '0-0-0', Mg: 10, S: 13 },
  mkp: { name: 'Monopotassium Phosphate', npk: '0-52-34' },
  kno3: { name: 'Potassium Nitrate', npk: '13.6-0-46' },
  sop: { name: 'Potassium Sulfate', npk: '0-0-50', S: 17.5 },
  feEdta: { name: 'Iron EDTA', npk: '0-0-0', Fe: 13 },
  micro: { name: 'Micro Mix', npk: '0-0-0', Fe: 7, Mn: 2, Zn: 0.4, Cu: 0.1 },
  mnSulfate: { name: 'Manganese Sulfate', npk: '0-0-0', Mn: 31, S: 18 },
  silica: { name: 'Pro-Tekt', npk: '0-0-3', Si: 3.6, density: 1.25 },
  boric: { name: 'Boric Acid', npk: '0-0-0', B: 17.5 },
  urea: { name: 'Urea', npk: '46-0-0' },
  blend: { name: 'Grow 20-20-20', npk: '20-20-20' },
  calmagPhos: { name: 'CalPhos', npk: '5-10-0', Ca: 8 },
};
const products = Object.values(P);
const row = (fertName, baseElement, basePPM, tank = '') => ({ fertName, baseElement, basePPM, tank });
const kinds = (ws) => ws.map((w) => `${w.level}:${w.kind}`);

describe('compatibility', () => {
  test('calcium nitrate and magnesium sulfate: high warning in one tank, only a note in a reservoir', () => {
    const rows = [row('Calcium Nitrate', 'N', 150), row('Magnesium Sulfate', 'Mg', 50)];
    const tank = calculate({ setup: { systemType: 'injector', tanks: [{ name: 'A' }] }, units: 'metric', rows, products });
    assert.deepEqual(kinds(tank.tankDoses[0].warnings), ['high:calcium']);
    assert.equal(tank.compatHigh, true);
    assert.equal(warningText(tank.tankDoses[0].warnings[0]),
      '⚠ Calcium (Calcium Nitrate) is sharing this tank with sulfate/phosphate (Magnesium Sulfate). Concentrated, these precipitate as gypsum or calcium phosphate. Keep calcium in its own tank.');
    const reservoir = calculate({ setup: { systemType: 'reservoir' }, units: 'metric', rows, products });
    assert.deepEqual(kinds(reservoir.reservoir.warnings), ['note:reservoir']);
    assert.equal(reservoir.compatHigh, false);
    assert.match(warningText(reservoir.reservoir.warnings[0]), /^This batch has both calcium/);
  });

  test('which pairings warn', () => {
    const item = (p, baseElement) => ({ name: p.name, product: p, baseElement });
    const cases = [
      ['calcium alone', [item(P.calNit, 'N')], []],
      ['a product with both calcium and phosphate is not at odds with itself', [item(P.calmagPhos, 'Ca')], []],
      ['calcium with phosphate', [item(P.calNit, 'N'), item(P.mkp, 'P')], ['high:calcium']],
      ['iron chelate with phosphate', [item(P.feEdta, 'Fe'), item(P.mkp, 'P')], ['high:iron']],
      ['micro-only mix with phosphate: iron, and the Mn/Zn/Cu note', [item(P.micro, 'Fe'), item(P.mkp, 'P')], ['high:iron', 'note:metals']],
      ['manganese sulfate dosed on Mn with phosphate: only the note', [item(P.mnSulfate, 'Mn'), item(P.mkp, 'P')], ['note:metals']],
      ['iron a product only carries is not supplied by it', [item({ ...P.kno3, Fe: 0.1 }, 'K'), item(P.mkp, 'P')], []],
      ['silica with sulfate', [item(P.silica, 'Si'), item(P.sop, 'K')], ['high:silica']],
      ['silica with nitrate only', [item(P.silica, 'Si'), item(P.kno3, 'K')], []],
      ['nitrates and sulfates together are fine', [item(P.kno3, 'K'), item(P.epsom, 'Mg'), item(P.sop, 'K')], []],
    ];
    for (const [what, items, want] of cases) assert.deepEqual(kinds(tankWarnings(items)), want, what);
  });

  test('a two-tank recipe raising every kind of warning', () => {
    const setup = {
      systemType: 'injector',
      tanks: [{ name: 'Cal', ratio: 100, batch: 5 }, { name: 'Grow', ratio: 400, batch: 5 }],
    };
    const rows = [
      row('Calcium Nitrate', 'N', 150, 'Cal'),
      row('Magnesium Sulfate', 'Mg', 50, 'Cal'),
      row('Pro-Tekt', 'Si', 20, 'Cal'),
      row('Monopotassium Phosphate', 'P', 50, 'Grow'),
      row('Micro Mix', 'Fe', 2, 'Grow'),
      row('Potassium Sulfate', 'K', 200, 'Grow'),
    ];
    const r = calculate({ setup, units: 'metric', rows, products });
    const [cal, grow] = r.tankDoses;
    assert.deepEqual(kinds(cal.warnings), ['high:calcium', 'high:silica']);
    assert.match(cal.warnings[1].text, /^Silica \(Pro-Tekt\) is sharing this tank with Calcium Nitrate, Magnesium Sulfate\./);
    // 200 ppm K from potassium sulfate at 1:400 is ~193 g/L against a 111 g/L limit.
    assert.equal(grow.overSolubility, true);
    assert.deepEqual(kinds(grow.warnings), ['high:iron', 'note:metals', 'high:solubility']);
    assert.equal(cal.overSolubility, false);
    const guideWarnings = mixingBlocks(r).map((b) => b.warnings.length);
    assert.deepEqual(guideWarnings, [2, 3]);
  });
});

describe('solubility', () => {
  test('products are matched to the salt their analysis points to', () => {
    const cases = [
      [P.calNit, 'calciumNitrate'], [P.epsom, 'magnesiumSulfate'], [P.mkp, 'monopotassiumPhosphate'],
      [P.kno3, 'potassiumNitrate'], [P.sop, 'potassiumSulfate'], [P.feEdta, 'chelate'], [P.boric, 'boricAcid'],
      [P.urea, 'urea'], [{ name: 'MAP', npk: '12-61-0' }, 'monoammoniumPhosphate'], [P.blend, 'potassiumNitrate'],
      [{ name: 'Muriate', npk: '0-0-60', Cl: 47 }, 'potassiumChloride'],
    ];
    for (const [p, salt] of cases) assert.equal(referenceSalt(p), salt, p.name);
  });

  test('shares of the water add up; liquids never count; the warning comes before saturation', () => {
    const half = SOLUBILITY_G_PER_L.potassiumSulfate / 2;
    assert.equal(saturation([{ product: P.sop, concGperL: half }, { product: P.sop, concGperL: half }]), 1);
    assert.equal(saturation([{ product: P.silica, concGperL: 5000 }]), 0);
    const at = (g) => isOverSolubility([{ product: P.sop, concGperL: g }]);
    assert.equal(at(99), false);
    assert.equal(at(100.5), true, 'over 90 % of the limit warns');
    assert.equal(at(111), true);
  });
});

describe('mixing guide', () => {
  test('mixing ranks', () => {
    const cases = [
      [P.silica, -1], [P.calNit, 3], [P.feEdta, 0], [{ name: 'Iron DTPA chelate', npk: '0-0-0', Fe: 11 }, 0],
      [{ name: 'Iron chelated 6%', npk: '1-0-0', Fe: 6 }, 0], [{ name: 'PEDTAX blend', npk: '5-0-0' }, 2],
      [P.epsom, 1], [P.mkp, 1], [P.boric, 0], [P.kno3, 2], [null, 1],
    ];
    for (const [p, rank] of cases) assert.equal(mixingRank(p), rank, p?.name ?? 'unknown');
  });

  test('tank steps in mixing order, silica first into plain water', () => {
    const r = calculate({
      setup: { systemType: 'injector', tanks: [{ name: 'Tank A', ratio: 100, batch: 5 }] },
      units: 'imperial',
      rows: [row('Calcium Nitrate', 'N', 155), row('Pro-Tekt', 'Si', 10), row('Magnesium Sulfate', 'Mg', 50), row('Potassium Nitrate', 'K', 100)],
      products,
    });
    const [block] = mixingBlocks(r);
    assert.deepEqual(block.items.map((i) => i.name), ['Pro-Tekt', 'Magnesium Sulfate', 'Potassium Nitrate', 'Calcium Nitrate']);
    assert.equal(block.subtitle, '5 gal concentrate · 1:100');
    const steps = mixingSteps(block, 'imperial');
    assert.equal(steps[0], 'Fill Tank A about three-quarters full with water.');
    assert.match(steps[1], /^Add [\d.]+ mL of Pro-Tekt to the plain water first and stir it in well\./);
    assert.equal(steps[4], 'Add 4.17 lb of Calcium Nitrate, then stir until fully dissolved before adding the next.');
    assert.equal(steps[5], 'Top off to 5 gal and stir well.');
    assert.equal(steps[6], 'Run this concentrate through your injector at 1:100.');
  });

  test('reservoir steps, with and without an acid dose', () => {
    const r = calculate({ setup: { systemType: 'reservoir', reservoirVolume: 50 }, units: 'imperial', rows: [row('Calcium Nitrate', 'N', 155)], products });
    const [block] = mixingBlocks(r);
    assert.equal(block.subtitle, '50 gal of final-strength solution');
    assert.deepEqual(mixingSteps(block, 'imperial'), [
      'Fill the reservoir about three-quarters full with water (your source water).',
      'Add 6.68 oz of Calcium Nitrate, then stir until fully dissolved before adding the next.',
      'Top off to 50 gal and stir well.',
      'Adjust pH to your target last (commonly 5.8 to 6.2), then confirm EC.',
    ]);
    const acid = { name: 'Phosphoric acid', pct: 85, mL: 12.5, nutrient: 'P', ppm: 8.2 };
    const [withAcid] = mixingBlocks(r, acid);
    assert.equal(mixingSteps(withAcid, 'imperial').at(-1),
      'Adjust pH last: add about 12.5 mL of 85% Phosphoric acid slowly while stirring, then confirm pH and EC. (This adds 8.2 ppm P, already counted in your totals.)');
  });

  test('no products, no blocks', () => {
    const r = calculate({ setup: {}, units: 'metric', rows: [row('None', 'N', 0)], products });
    assert.deepEqual(mixingBlocks(r), []);
  });
});
