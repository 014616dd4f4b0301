import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import {
  targetValue, clampNh4, targetsOf, normalizeRecipe, canonicalJson, changedFields, contentOf, nameInUse,
  nextNewName, startingName, newRecipeFields, copyFields, olderCalcState, hasOlderRows, linkOf, formatPpm,
  npkText, displayName, listSummary, microLabel, recipeLinkText, scopeText, TARGET_FIELDS,
} from '../../web/assets/tools/recipes/model.js';
import { MEDIA, mediaOffered, normalizeSubstrate, mediumLabel } from '../../web/assets/tools/recipes/media.js';
import { CROPS, lookupPreset, presetNote, stagesOf, formatEc } from '../../web/assets/tools/recipes/presets.js';
import {
  normalizeSetup, normalizeTanks, normalizeWater, convertSnap, layoutText, waterLabel, snapOf,
} from '../../web/assets/tools/recipes/setup.js';
import { OTHER_NUTRIENTS } from '../../web/assets/tools/fertilizers/model.js';

describe('target values', () => {
  test('targets read as finite numbers of at least 0', () => {
    const cases = [
      [150, 150], [0, 0], [12.5, 12.5], ['80', 80], [' 7.5 ', 7.5], ['', 0], ['abc', 0],
      [null, 0], [undefined, 0], [NaN, 0], [Infinity, 0], [-5, 0], [{}, 0], [[3], 0],
    ];
    for (const [input, want] of cases) assert.equal(targetValue(input), want, JSON.stringify(input));
  });

  test('the ammonium share is clamped to 0–100', () => {
    const cases = [[10, 10], [0, 0], [100, 100], [100.5, 100], [250, 100], [-1, 0], ['15', 15], ['x', 0], [undefined, 0]];
    for (const [input, want] of cases) assert.equal(clampNh4(input), want, String(input));
  });

  test('a stored record normalises every target field, with all twelve other nutrients', () => {
    const t = targetsOf({ targetN: '150', targetMicros: { Ca: 180, Fe: 'x', Zz: 4 }, targetNh4Pct: 140, substrate: 'rock' });
    assert.deepEqual(Object.keys(t), [...TARGET_FIELDS]);
    assert.equal(t.targetN, 150);
    assert.equal(t.targetP, 0);
    assert.deepEqual(Object.keys(t.targetMicros), [...OTHER_NUTRIENTS]);
    assert.equal(t.targetMicros.Ca, 180);
    assert.equal(t.targetMicros.Fe, 0);
    assert.equal('Zz' in t.targetMicros, false);
    assert.equal(t.targetNh4Pct, 100);
    assert.equal(t.substrate, 'hydro_inert');
    assert.equal(t.crop, '');
    assert.equal(t.cropStage, '');
  });

  test('normalising keeps fields other tools wrote and fills rows and foliar', () => {
    const r = normalizeRecipe({ name: 'Veg', rows: 'bad', phAdjust: { acid: 'phos' }, setupSnap: { tanks: [] } }, 'r1');
    assert.equal(r.id, 'r1');
    assert.deepEqual(r.rows, []);
    assert.deepEqual(r.foliar, []);
    assert.deepEqual(r.phAdjust, { acid: 'phos' });
    assert.deepEqual(r.setupSnap, { tanks: [] });
  });

  test('labels of the other-nutrient boxes', () => {
    assert.deepEqual(['Cl', 'Na', 'S', 'Mg', 'Fe'].map(microLabel), ['Cl limit (max)', 'Na limit (max)', 'S (minimum)', 'Mg', 'Fe']);
  });
});

describe('what a save writes', () => {
  const loaded = targetsOf({ targetN: 150, targetP: 50, targetK: 200, targetMicros: { Ca: 150, Mg: 40 }, crop: 'tomato', cropStage: 'cluster1' });

  test('canonical JSON ignores key order', () => {
    assert.equal(canonicalJson({ b: 1, a: { d: 2, c: [3, { f: 1, e: 0 }] } }), canonicalJson({ a: { c: [3, { e: 0, f: 1 }], d: 2 }, b: 1 }));
    assert.notEqual(canonicalJson([1, 2]), canonicalJson([2, 1]));
  });

  test('only the fields that changed are written', () => {
    const cases = [
      ['nothing changed', {}, {}],
      ['the ammonium share alone', { targetNh4Pct: 12 }, { targetNh4Pct: 12 }],
      ['one micro changes the whole map', { targetMicros: { ...loaded.targetMicros, Fe: 2 } }, { targetMicros: { ...loaded.targetMicros, Fe: 2 } }],
      ['micro map with keys in another order is unchanged', { targetMicros: Object.fromEntries(Object.entries(loaded.targetMicros).reverse()) }, {}],
      ['custom targets clear crop and stage', { targetN: 160, crop: '', cropStage: '' }, { targetN: 160, crop: '', cropStage: '' }],
      ['medium', { substrate: 'coco' }, { substrate: 'coco' }],
    ];
    for (const [label, change, want] of cases) {
      assert.deepEqual(changedFields(loaded, { ...loaded, ...change }), want, label);
    }
  });

  test('content comparison ignores the id and the timestamps', () => {
    const a = { id: 'x', name: 'A', targetN: 1, createdAt: 1, updatedAt: 2 };
    assert.equal(contentOf(a), contentOf({ ...a, id: 'y', updatedAt: 99 }));
    assert.notEqual(contentOf(a), contentOf({ ...a, targetN: 2 }));
  });
});

describe('names', () => {
  const recipes = [{ id: 'a', name: 'Veg Week 3' }, { id: 'b', name: 'New recipe' }, { id: 'c', name: 'New recipe 2' }];

  test('names in use compare trimmed and case-insensitively, except the recipe itself', () => {
    const cases = [
      ['veg week 3', null, true], ['  VEG WEEK 3 ', null, true], ['Veg Week 4', null, false],
      ['Veg Week 3', 'a', false], ['veg week 3', 'b', true], ['', null, false],
    ];
    for (const [name, except, want] of cases) assert.equal(nameInUse(recipes, name, except), want, `${name} / ${except}`);
  });

  test('the new-recipe name counts up from 2 to the first free one', () => {
    assert.equal(nextNewName([]), 'New recipe');
    assert.equal(nextNewName(recipes), 'New recipe 3');
    assert.equal(nextNewName([{ name: 'new RECIPE' }, { name: 'New recipe 3' }]), 'New recipe 2');
  });

  test('recipes made from older data are "My recipe" first, "Untitled recipe" after', () => {
    assert.equal(startingName(0), 'My recipe');
    assert.equal(startingName(3), 'Untitled recipe');
  });

  test('a recipe without a name shows as "Untitled recipe"', () => {
    assert.equal(displayName({ name: '  ' }), 'Untitled recipe');
    assert.equal(displayName({ name: 'Bloom' }), 'Bloom');
  });
});

describe('recipes made from the open one', () => {
  const open = {
    id: 'r1', name: 'Bloom', createdAt: 5, updatedAt: 6, targetN: 180, targetMicros: { Ca: 160 }, crop: 'tomato',
    cropStage: 'cluster5', substrate: 'coco', units: 'metric', rows: [{ fertName: 'Cal-Mag' }], foliar: [{ fertName: 'Kelp' }],
    setupSnap: { systemType: 'injector', tanks: [{ name: 'A', ratio: 100, batch: 5, acid: false }] },
    sourceWater: { type: 'tap', tested: true, ppm: { Ca: 30 }, readings: { pH: 7.8 }, testId: 't1', testName: 'Spring' },
    phAdjust: { acid: 'phosphoric', targetPh: 5.8, measuredPh: 7.2 },
  };

  test('"New recipe…" keeps tanks, water, medium and acid settings, without targets, rows or measured pH', () => {
    const fields = newRecipeFields(open, ' Flush ');
    assert.deepEqual(fields, {
      name: 'Flush',
      rows: [],
      setupSnap: open.setupSnap,
      units: 'metric',
      sourceWater: open.sourceWater,
      substrate: 'coco',
      phAdjust: { acid: 'phosphoric', targetPh: 5.8, measuredPh: null },
    });
    fields.setupSnap.tanks[0].ratio = 1;
    assert.equal(open.setupSnap.tanks[0].ratio, 100, 'the open recipe is not shared');
    assert.equal(open.phAdjust.measuredPh, 7.2);
  });

  test('"Save as new" copies every field but the id and timestamps, with the current targets and new name', () => {
    const targets = targetsOf({ targetN: 190, substrate: 'coco' });
    const fields = copyFields(open, targets, 'Bloom 2');
    assert.equal(fields.name, 'Bloom 2');
    assert.equal(fields.targetN, 190);
    assert.deepEqual(fields.rows, open.rows);
    assert.deepEqual(fields.foliar, open.foliar);
    assert.deepEqual(fields.phAdjust, open.phAdjust);
    for (const gone of ['id', 'createdAt', 'updatedAt']) assert.equal(gone in fields, false, gone);
  });
});

describe('older site links', () => {
  test('a link, older calculator state and older rows are told apart', () => {
    const cases = [
      ['none', null, null, null, false],
      ['plain link', { recipeId: 'r1', name: 'A' }, 'r1', null, false],
      ['older state with rows', { rows: [{ fertName: 'X' }], targetN: 100, updatedAt: 3 }, null, { rows: [{ fertName: 'X' }], targetN: 100 }, true],
      ['link still carrying state', { recipeId: 'r1', name: 'A', rows: [], mode: 'x' }, 'r1', { rows: [], mode: 'x' }, false],
    ];
    for (const [label, calc, id, state, rows] of cases) {
      assert.equal(linkOf(calc)?.recipeId ?? null, id, label);
      assert.deepEqual(olderCalcState(calc), state, label);
      assert.equal(hasOlderRows(calc), rows, label);
    }
  });
});

describe('text', () => {
  test('numbers show whole, or with up to two decimals', () => {
    const cases = [[150, '150'], [15.5, '15.5'], [2.8, '2.8'], [0.333333, '0.33'], [117.499, '117.5'], [0, '0'], ['x', '0']];
    for (const [n, want] of cases) assert.equal(formatPpm(n), want, String(n));
  });

  test('a saved recipe in the list', () => {
    const base = { targetN: 150, targetP: 50.25, targetK: 200, substrate: 'coco', rows: [{}, {}, {}] };
    assert.equal(npkText(base), 'N 150 · P 50.25 · K 200');
    assert.equal(listSummary(base, ''), 'N 150 · P 50.25 · K 200 · Coco coir · 3 ingredients');
    assert.equal(listSummary({ ...base, substrate: '', rows: [{}] }, 'Well · Spring'), 'N 150 · P 50.25 · K 200 · 1 ingredient · Well · Spring');
  });

  test('link and scope lines', () => {
    assert.equal(recipeLinkText('Veg'), 'Changes save to Veg automatically. To keep a copy of it under another name, type the name and hit Save as new.');
    assert.equal(scopeText('a reservoir', 'RO (Reverse Osmosis)'),
      'The medium is saved with this recipe, along with its tanks (a reservoir) and water (RO (Reverse Osmosis)). Change those in the Fertigation Calculator.');
  });
});

describe('growing media', () => {
  test('soil is offered only when the recipe already has it', () => {
    assert.deepEqual(mediaOffered('coco').map((m) => m.key), ['hydro_inert', 'coco', 'soilless']);
    assert.deepEqual(mediaOffered('soil').map((m) => m.key), ['hydro_inert', 'coco', 'soilless', 'soil']);
  });

  test('unknown media read as inert hydro', () => {
    assert.equal(normalizeSubstrate('peat'), 'hydro_inert');
    assert.equal(normalizeSubstrate('soilless'), 'soilless');
    assert.equal(mediumLabel('x'), '');
    assert.equal(MEDIA[0].key, 'hydro_inert');
  });
});

describe('crop presets', () => {
  test('every stage of every crop gives N, P and K, and only numbers', () => {
    for (const c of CROPS) {
      assert.ok(c.label && c.source && c.stages.length, c.key);
      for (const s of c.stages) {
        const p = lookupPreset(c.key, s.key, 'hydro_inert');
        assert.equal(p.stage, s.key);
        for (const [k, v] of Object.entries(p.targets)) assert.ok(Number.isFinite(v) && v >= 0, `${c.key}/${s.key}/${k}`);
        assert.deepEqual(Object.keys(p.targets).slice(0, 3), ['N', 'P', 'K']);
      }
    }
  });

  test('lookup by crop, stage and medium', () => {
    const cases = [
      ['tomato', 'cluster5', 'coco', 'cluster5', { N: 150, P: 50, K: 200, Ca: 150, Mg: 50, S: 60, Fe: 2.8 }],
      ['tomato', 'gone', 'hydro_inert', 'transplant', { N: 70, P: 50, K: 120, Ca: 150, Mg: 40, S: 50, Fe: 2.8 }],
      ['general', 'half', 'soilless', 'half', { N: 105, P: 15.5, K: 117.5, Ca: 100, Mg: 24, S: 32 }],
    ];
    for (const [cropKey, stage, medium, used, targets] of cases) {
      const p = lookupPreset(cropKey, stage, medium);
      assert.equal(p.stage, used, `${cropKey}/${stage}`);
      assert.deepEqual(p.targets, targets, `${cropKey}/${stage}`);
    }
    assert.equal(lookupPreset('', '', 'coco'), null);
    assert.equal(lookupPreset('kale', 'x', 'coco'), null);
    assert.deepEqual(stagesOf(''), []);
  });

  test('the note names the source, the EC when there is one, and the root zone for soilless', () => {
    const table = [{ key: 'x', label: 'X', source: 'Test table', stages: [{ key: 'a', label: 'A', N: 1, P: 1, K: 1, ec: 1.8, ecSource: 'Test EC' }] }];
    const cases = [
      [lookupPreset('x', 'a', 'coco', table), 'Feed EC 1.8 mS/cm (Test EC). Nutrient targets: Test table.'],
      [lookupPreset('x', 'a', 'soilless', table), 'Feed EC 1.8 mS/cm (Test EC). Nutrient targets: Test table. Check the root-zone EC.'],
      [lookupPreset('tomato', 'transplant', 'hydro_inert'), `Nutrient targets: ${CROPS[0].source}.`],
      [null, ''],
    ];
    for (const [preset, want] of cases) assert.equal(presetNote(preset), want);
    assert.equal(formatEc(2.25), '2.25 mS/cm');
    assert.equal(formatEc(2), '2.0 mS/cm');
  });
});

describe('fertigation setup', () => {
  test('the default setup', () => {
    assert.deepEqual(normalizeSetup(undefined), {
      systemType: 'reservoir',
      substrate: 'hydro_inert',
      reservoirVolume: 50,
      batchTankVolume: 200,
      tanks: [
        { name: 'Tank A', ratio: 100, batch: 5, acid: false },
        { name: 'Tank B', ratio: 100, batch: 5, acid: false },
      ],
      sourceWater: { type: 'ro', tested: false, ppm: {}, readings: {} },
    });
  });

  test('volumes and system type fall back to their defaults', () => {
    const cases = [
      [{ reservoirVolume: 0 }, 'reservoirVolume', 50], [{ reservoirVolume: 'x' }, 'reservoirVolume', 50],
      [{ reservoirVolume: 75 }, 'reservoirVolume', 75], [{ batchTankVolume: -3 }, 'batchTankVolume', 200],
      [{ systemType: 'drip' }, 'systemType', 'reservoir'], [{ systemType: 'batch' }, 'systemType', 'batch'],
    ];
    for (const [input, field, want] of cases) assert.equal(normalizeSetup(input)[field], want, JSON.stringify(input));
  });

  test('tanks: at most six, the first acid flag wins, missing values default', () => {
    const tanks = normalizeTanks([{ name: ' ', acid: true }, { ratio: 0, batch: 'x', acid: true }, {}, {}, {}, {}, { name: 'seventh' }]);
    assert.equal(tanks.length, 6);
    assert.deepEqual(tanks[0], { name: 'Tank A', ratio: 100, batch: 5, acid: true });
    assert.deepEqual(tanks[1], { name: 'Tank B', ratio: 100, batch: 5, acid: false });
  });

  test('water values are kept only for tested water that is not pure', () => {
    assert.deepEqual(normalizeWater({ type: 'ro', tested: true, ppm: { Ca: 3 } }), { type: 'ro', tested: false, ppm: {}, readings: {} });
    assert.deepEqual(normalizeWater({ type: 'lake' }), { type: 'ro', tested: false, ppm: {}, readings: {} });
    const tap = normalizeWater({ type: 'tap', tested: true, ppm: { Ca: 40, Mg: 'x' }, readings: { pH: 7.6 } });
    assert.equal(tap.ppm.Ca, 40);
    assert.equal(tap.ppm.Mg, 0);
    assert.equal(Object.keys(tap.ppm).length, 15);
    assert.deepEqual(tap.readings, { pH: 7.6, ec: 0, alk: 0, hardness: 0 });
  });

  test('a 50-gallon layout reads as 189.27 L in metric; the given snapshot is not changed', () => {
    const snap = snapOf({ systemType: 'batch', reservoirVolume: 50, batchTankVolume: 200, tanks: [{ name: 'A', ratio: 100, batch: 5 }] });
    const metric = convertSnap(snap, 'imperial', 'metric');
    assert.equal(metric.reservoirVolume, 189.27);
    assert.equal(metric.batchTankVolume, 757.08);
    assert.equal(metric.tanks[0].batch, 18.93);
    assert.equal(snap.reservoirVolume, 50);
    assert.deepEqual(convertSnap(snap, 'metric', 'metric'), snap);
    assert.equal(convertSnap(metric, 'metric', 'imperial').reservoirVolume, 50);
  });

  test('layout and water labels', () => {
    const cases = [
      [{}, 'a reservoir'], [{ systemType: 'injector', tanks: [{}] }, '1 injector tank'],
      [{ systemType: 'injector', tanks: [{}, {}, {}] }, '3 injector tanks'], [{ systemType: 'batch' }, '2 injector tanks with a batch tank'],
    ];
    for (const [setup, want] of cases) assert.equal(layoutText(setup), want);
    assert.equal(waterLabel({ type: 'well', tested: true, testName: 'Spring' }), 'Well · Spring');
    assert.equal(waterLabel({ type: 'well', tested: false, testName: 'Spring' }), 'Well');
    assert.equal(waterLabel(undefined), 'RO (Reverse Osmosis)');
  });
});
