import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import {
  readSetupForm, addTank, removeTank, setAcidTank, visibleSections, waterTestAction, setupFields, fieldsToWrite,
  waterTestLabel, renamedTest, newTestName, copyPlan, applyCopy, tanksDiffer, tracesInUse, systemChips, setupTiles,
} from '../../web/assets/tools/calculator/setup-form.js';
import { normalizeSetup } from '../../web/assets/tools/recipes/setup.js';

const form = (extra = {}) => ({
  systemType: 'injector',
  reservoirVolume: '50',
  batchTankVolume: '200',
  tanks: [{ name: 'Tank A', ratio: '100', batch: '5', acid: false }],
  waterType: 'ro',
  tested: false,
  ...extra,
});

describe('reading the form', () => {
  test('tank fields as typed', () => {
    const cases = [
      // typed tank, read tank, after normalising
      [{ name: '  Cal  ', ratio: '200', batch: '10' }, { name: 'Cal', ratio: 200, batch: 10, acid: false }, { name: 'Cal', ratio: 200, batch: 10, acid: false }],
      [{ name: '', ratio: '', batch: '' }, { name: 'Tank', ratio: 1, batch: 0, acid: false }, { name: 'Tank', ratio: 1, batch: 5, acid: false }],
      [{ name: 'X', ratio: '0', batch: 'abc' }, { name: 'X', ratio: 1, batch: 0, acid: false }, { name: 'X', ratio: 1, batch: 5, acid: false }],
    ];
    for (const [typed, read, normal] of cases) {
      const setup = readSetupForm(form({ tanks: [typed] }));
      assert.deepEqual(setup.tanks[0], read);
      assert.deepEqual(normalizeSetup(setup).tanks[0], normal);
    }
  });

  test('blank volumes read 0 and normalise to the defaults', () => {
    const s = normalizeSetup(readSetupForm(form({ reservoirVolume: '', batchTankVolume: '0' })));
    assert.deepEqual([s.reservoirVolume, s.batchTankVolume], [50, 200]);
  });

  test('switching tested tap water to RO keeps no values and hides the test bar', () => {
    const tap = readSetupForm(form({ waterType: 'tap', tested: true, ppm: { Ca: '40', Fe: '0.5' }, readings: { pH: '7.8' } }));
    assert.equal(tap.sourceWater.ppm.Ca, 40);
    assert.equal(tap.sourceWater.readings.pH, 7.8);
    assert.equal(visibleSections(tap).testBar, true);
    const ro = readSetupForm(form({ waterType: 'ro', tested: true, ppm: { Ca: '40' }, readings: { pH: '7.8' } }));
    assert.deepEqual(ro.sourceWater, { type: 'ro', tested: false, ppm: {}, readings: {} });
    assert.deepEqual(visibleSections(ro), { reservoir: false, tanks: true, batch: false, tested: false, testBar: false, values: false });
    assert.deepEqual(setupFields(ro, 'imperial', { id: 't1', name: 'Spring' }).sourceWater,
      { type: 'ro', tested: false, ppm: {}, readings: {}, testId: null, testName: '' });
  });

  test('sections by feeding method', () => {
    const cases = [['reservoir', [true, false, false]], ['injector', [false, true, false]], ['batch', [false, true, true]]];
    for (const [systemType, [reservoir, tanks, batch]] of cases) {
      assert.deepEqual(Object.values(visibleSections({ systemType })).slice(0, 3), [reservoir, tanks, batch], systemType);
    }
  });

  test('trace boxes open when a trace value is above 0', () => {
    assert.equal(tracesInUse({ Ca: 40 }), false);
    assert.equal(tracesInUse({ Mo: 0.01 }), true);
  });
});

describe('tanks', () => {
  const base = normalizeSetup({}).tanks;
  test('adding names by count and stops at six', () => {
    let tanks = base;
    for (let i = 0; i < 6; i += 1) tanks = addTank(tanks);
    assert.deepEqual(tanks.map((t) => t.name), ['Tank A', 'Tank B', 'Tank C', 'Tank D', 'Tank E', 'Tank F']);
    assert.equal(addTank(tanks), tanks);
    assert.deepEqual(tanks[2], { name: 'Tank C', ratio: 100, batch: 5, acid: false });
  });

  test('removing the last tank leaves a fresh Tank A', () => {
    assert.deepEqual(removeTank([{ name: 'Cal', ratio: 50, batch: 2, acid: true }], 0), [{ name: 'Tank A', ratio: 100, batch: 5, acid: false }]);
    assert.deepEqual(removeTank(base, 0).map((t) => t.name), ['Tank B']);
  });

  test('one acid tank at a time; a stored setup with two keeps the first', () => {
    const three = addTank(base);
    assert.deepEqual(setAcidTank(setAcidTank(three, 0, true), 2, true).map((t) => t.acid), [false, false, true]);
    assert.deepEqual(setAcidTank(setAcidTank(three, 1, true), 1, false).map((t) => t.acid), [false, false, false]);
    const loaded = normalizeSetup({ tanks: [{ name: 'X' }, { name: 'Y', acid: true }, { name: 'Z', acid: true }] });
    assert.deepEqual(loaded.tanks.map((t) => t.acid), [false, true, false]);
    assert.equal(normalizeSetup({ tanks: [{ name: 'X' }] }).tanks[0].ratio, 100);
  });
});

describe('saving', () => {
  test('what happens to the water test on save', () => {
    const cases = [
      ['tested, all zero, none selected: no new test', { type: 'tap', tested: true, ppm: { Ca: 0 } }, '', 'none'],
      ['tested with a value, none selected: "My water"', { type: 'tap', tested: true, ppm: { Ca: 12 } }, '', 'add'],
      ['tested reading only', { type: 'well', tested: true, readings: { alk: 80 } }, '', 'add'],
      ['tested, a test selected: merge', { type: 'tap', tested: true }, 't1', 'merge'],
      ['untested', { type: 'tap', tested: false, ppm: { Ca: 12 } }, 't1', 'none'],
      ['pure', { type: 'di', tested: true, ppm: { Ca: 12 } }, '', 'none'],
    ];
    for (const [what, water, selected, action] of cases) assert.equal(waterTestAction(water, selected), action, what);
  });

  test('only changed fields are written, whatever the key order', () => {
    const setup = normalizeSetup({ systemType: 'injector' });
    const fields = setupFields(setup, 'metric');
    const reverse = (v) => (Array.isArray(v) ? v.map(reverse) : v && typeof v === 'object'
      ? Object.fromEntries(Object.keys(v).reverse().map((k) => [k, reverse(v[k])])) : v);
    const reordered = reverse(fields);
    assert.notEqual(JSON.stringify(reordered), JSON.stringify(fields));
    assert.deepEqual(fieldsToWrite(fields, reordered), {});
    const changed = setupFields({ ...setup, reservoirVolume: 60 }, 'metric');
    assert.deepEqual(Object.keys(fieldsToWrite(fields, changed)), ['setupSnap']);
    assert.deepEqual(Object.keys(fieldsToWrite({}, fields)), ['setupSnap', 'units', 'sourceWater']);
  });
});

describe('water tests', () => {
  test('labels, renames and new names', () => {
    const fmt = () => '5/1/2026';
    assert.equal(waterTestLabel({ name: 'Spring', createdAt: { __ts: 1 } }, fmt), 'Spring · 5/1/2026');
    assert.equal(waterTestLabel({ name: 'Spring' }, fmt), 'Spring');
    assert.equal(waterTestLabel({ name: '  ', createdAt: { toMillis: () => 1 } }, fmt), 'Untitled test · 5/1/2026');
    const renames = [['  Well 2 ', 'Well 2'], ['', 'Test'], ['   ', 'Test'], ['x'.repeat(70), 'x'.repeat(60)]];
    for (const [answer, saved] of renames) assert.equal(renamedTest(answer), saved);
    assert.equal(newTestName(2), 'Test 3');
  });
});

describe('copying from another recipe', () => {
  const current = { ...normalizeSetup({ systemType: 'injector' }), sourceWater: { type: 'ro', tested: false } };
  test('the same tanks and water', () => {
    const other = { name: 'Lettuce', units: 'imperial', setupSnap: { systemType: 'injector', reservoirVolume: 50, batchTankVolume: 200, tanks: current.tanks }, sourceWater: { type: 'ro' } };
    assert.deepEqual(copyPlan(current, other, 'imperial', 'Tomato'), { same: 'Lettuce uses the same tanks and water as this one.' });
    assert.equal(copyPlan(current, { ...other, name: '' }, 'imperial', 'Tomato').same, 'That recipe uses the same tanks and water as this one.');
  });

  test('tanks and water both differ, converted to the current units', () => {
    const other = {
      name: 'Lettuce',
      units: 'metric',
      setupSnap: { systemType: 'batch', reservoirVolume: 189.27, batchTankVolume: 757.08, tanks: [{ name: 'A', ratio: 200, batch: 18.93 }, { name: 'B', ratio: 200, batch: 18.93 }, { name: 'Acid', ratio: 200, batch: 18.93, acid: true }] },
      sourceWater: { type: 'well', tested: true, testName: 'Barn well', ppm: { Ca: 30 } },
    };
    const plan = copyPlan(current, other, 'imperial', 'Tomato');
    assert.equal(plan.title, 'Copy the tanks and water?');
    assert.deepEqual(plan.lines, [
      'From Lettuce into Tomato:',
      'Tanks: replaces your tank count (with 3), which tank doses acid, the ratios, and the reservoir and tank volumes.',
      'Water: switches from RO (Reverse Osmosis) to Well · Barn well.',
    ]);
    assert.deepEqual(plan.buttons.map((b) => b.label), ['Tanks and water', 'Water only', 'Tanks only', 'Cancel']);
    assert.equal(plan.layout.batchTankVolume, 200);
    const tanksOnly = applyCopy(current, plan, 'tanks', other.sourceWater);
    assert.equal(tanksOnly.systemType, 'batch');
    assert.equal(tanksOnly.sourceWater.type, 'ro');
    const both = applyCopy(current, plan, 'both', other.sourceWater);
    assert.equal(both.sourceWater.ppm.Ca, 30);
  });

  test('only the water differs; a recipe without tanks offers only its water', () => {
    const other = { name: 'Old', sourceWater: { type: 'tap' } };
    const plan = copyPlan(current, other, 'imperial', 'Tomato');
    assert.equal(plan.title, 'Copy the water?');
    assert.deepEqual(plan.buttons.map((b) => b.label), ['Copy the water', 'Cancel']);
    assert.equal(tanksDiffer(current, { ...current, tanks: [{ ...current.tanks[0], ratio: 50 }, current.tanks[1]] }), true);
  });
});

test('chips and tiles', () => {
  const setup = normalizeSetup({ systemType: 'batch', tanks: [{ name: 'A' }, { name: 'Acid', acid: true, ratio: 200, batch: 2 }] });
  assert.deepEqual(systemChips(setup, 'metric').map((c) => c.text), ['A · 1:100 · 5 L', 'Acid · Acid · 1:200 · 2 L', 'Batch tank 200 L']);
  assert.deepEqual(systemChips(normalizeSetup({}), 'imperial').map((c) => c.text), ['Reservoir 50 gal']);
  const tiles = setupTiles(setup, 'metric', 'Coco coir', '');
  assert.deepEqual(tiles.tanks, { value: '2 concentrate tanks', sub: '200 L batch tank' });
  assert.deepEqual(tiles.water, { value: 'RO (Reverse Osmosis)', sub: 'No water test' });
});
