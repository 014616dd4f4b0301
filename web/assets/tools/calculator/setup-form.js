// The setup half of the calculator as plain functions: reading the form into a setup, the tank
// list edits, what a save writes, water tests, and copying tanks and water from another recipe.
// Defaults and limits come from the recipe setup model, the one place they are kept.
import {
  MAX_TANKS, DEFAULT_TANK_RATIO, DEFAULT_TANK_BATCH, WATER_NUTRIENTS, WATER_READINGS,
  normalizeSetup, normalizeWater, snapOf, convertSnap, tankName, waterType, systemLabel,
} from '../recipes/setup.js';
import { canonicalJson } from '../recipes/model.js';
import { normalizeUnits } from '../../lib/units.js';
import { formatNumber, volumeUnit } from './format.js';

export const SETUP_LIVE = 'setup:live';
export const SETUP_SAVED = 'setup:saved';
export const SETUP_RENDER = 'setup:render';
export const CALC_OPENED = 'calc:opened';
export const CALC_RECALC = 'calc:recalc';

export const SYSTEM_HINTS = Object.freeze({
  reservoir: 'You mix nutrients to full strength in a reservoir and feed it directly, no injector.',
  injector: 'You mix a concentrate that an injector meters straight into the irrigation line at a fixed ratio, fed to the plants.',
  batch: 'Your injector fills a buffer tank with final-strength solution, and you irrigate from that tank, for when watering demand outruns the injector.',
});

export const TRACE_KEYS = Object.freeze(['Fe', 'Mn', 'B', 'Cu', 'Zn', 'Mo', 'Si']);
export const MAIN_WATER_KEYS = Object.freeze(WATER_NUTRIENTS.filter((k) => !TRACE_KEYS.includes(k)));
export const WATER_TEST_NAME_MAX = 60;

const typed = (v) => {
  const n = typeof v === 'number' ? v : typeof v === 'string' && v.trim() !== '' ? Number(v) : NaN;
  return Number.isFinite(n) ? n : 0;
};

/** Which parts of the setup show for a setup. */
export function visibleSections(setup) {
  const s = normalizeSetup(setup);
  const pure = waterType(s.sourceWater.type).pure;
  return {
    reservoir: s.systemType === 'reservoir',
    tanks: s.systemType !== 'reservoir',
    batch: s.systemType === 'batch',
    tested: !pure,
    testBar: !pure && s.sourceWater.tested,
    values: !pure && s.sourceWater.tested,
  };
}

/**
 * The setup as the form says it: blank volumes read 0 (normalising then applies the defaults),
 * a blank or 0 ratio reads 1, a blank tank name "Tank". Water values only for tested water of
 * a type that is not pure.
 */
export function readSetupForm(form) {
  const f = form || {};
  const type = waterType(f.waterType) ? f.waterType : 'ro';
  const tested = f.tested === true && !waterType(type).pure;
  const ppm = {};
  const readings = {};
  if (tested) {
    for (const k of WATER_NUTRIENTS) ppm[k] = Math.max(0, typed(f.ppm?.[k]));
    for (const k of WATER_READINGS) readings[k] = Math.max(0, typed(f.readings?.[k]));
  }
  return {
    systemType: f.systemType,
    substrate: f.substrate,
    reservoirVolume: typed(f.reservoirVolume),
    batchTankVolume: typed(f.batchTankVolume),
    tanks: (f.tanks || []).map((t) => ({
      name: String(t.name ?? '').trim() || 'Tank',
      ratio: typed(t.ratio) || 1,
      batch: typed(t.batch),
      acid: t.acid === true,
    })),
    sourceWater: { type, tested, ppm, readings },
  };
}

/** Tanks with one more, "Tank <letter>" at 1:100 and 5 per batch; unchanged at six. */
export function addTank(tanks) {
  if (tanks.length >= MAX_TANKS) return tanks;
  return [...tanks, { name: tankName(tanks.length), ratio: DEFAULT_TANK_RATIO, batch: DEFAULT_TANK_BATCH, acid: false }];
}

/** Tanks without the one at `index`; removing the last leaves a fresh "Tank A". */
export function removeTank(tanks, index) {
  const rest = tanks.filter((_, i) => i !== index);
  return rest.length ? rest : [{ name: tankName(0), ratio: DEFAULT_TANK_RATIO, batch: DEFAULT_TANK_BATCH, acid: false }];
}

/** Tanks with the acid flag set on `index` (clearing it on the others) or cleared. */
export function setAcidTank(tanks, index, on) {
  return tanks.map((t, i) => ({ ...t, acid: on ? i === index : i === index ? false : t.acid }));
}

/** True when the trace-element boxes should open by themselves. */
export function tracesInUse(ppm) {
  return TRACE_KEYS.some((k) => typed(ppm?.[k]) > 0);
}

/** True when a tested water holds any value above 0. */
export function hasWaterValues(water) {
  const w = normalizeWater(water);
  return [...Object.values(w.ppm), ...Object.values(w.readings)].some((v) => v > 0);
}

/**
 * What a save does with the water test: merge into the selected test, add "My water" when no
 * test is selected and the form holds a value, or nothing.
 */
export function waterTestAction(water, selectedTestId) {
  const w = normalizeWater(water);
  if (!w.tested) return 'none';
  if (selectedTestId) return 'merge';
  return hasWaterValues(w) ? 'add' : 'none';
}

/** The three recipe fields the setup owns. */
export function setupFields(setup, units, test = null) {
  const s = normalizeSetup(setup);
  const water = s.sourceWater;
  return {
    setupSnap: snapOf(s),
    units: normalizeUnits(units),
    sourceWater: {
      ...water,
      testId: water.tested && test ? test.id : null,
      testName: water.tested && test && typeof test.name === 'string' ? test.name : '',
    },
  };
}

/** The fields among `fields` whose canonical JSON differs from the last load or write. */
export function fieldsToWrite(last, fields) {
  const out = {};
  for (const [k, v] of Object.entries(fields)) if (canonicalJson(last?.[k]) !== canonicalJson(v)) out[k] = v;
  return out;
}

// ---------------------------------------------------------------------------------------------
// Water tests

/** "<name> · <creation date>", the name alone without a date, "Untitled test" without a name. */
export function waterTestLabel(test, formatDate = (ms) => new Date(ms).toLocaleDateString()) {
  const name = typeof test?.name === 'string' && test.name.trim() ? test.name : 'Untitled test';
  const created = test?.createdAt;
  const ms = typeof created?.toMillis === 'function' ? created.toMillis() : typeof created?.__ts === 'number' ? created.__ts : typeof created === 'number' ? created : null;
  return ms === null ? name : `${name} · ${formatDate(ms)}`;
}

/** A rename answer as saved. */
export function renamedTest(answer) {
  return String(answer ?? '').trim().slice(0, WATER_TEST_NAME_MAX).trim() || 'Test';
}

/** The name "+ New" gives the next test. */
export function newTestName(count) {
  return `Test ${count + 1}`;
}

/** A saved test's fifteen nutrients and four readings as the form shows them. */
export function testValues(test) {
  return normalizeWater({ type: 'tap', tested: true, ppm: test?.ppm, readings: test?.readings });
}

// ---------------------------------------------------------------------------------------------
// Copying from another recipe

/** True when two setups' tank layouts differ. */
export function tanksDiffer(a, b) {
  const x = normalizeSetup(a);
  const y = normalizeSetup(b);
  if (x.systemType !== y.systemType || x.reservoirVolume !== y.reservoirVolume || x.batchTankVolume !== y.batchTankVolume) return true;
  if (x.tanks.length !== y.tanks.length) return true;
  return x.tanks.some((t, i) => {
    const u = y.tanks[i];
    return t.name !== u.name || t.ratio !== u.ratio || t.batch !== u.batch || t.acid !== u.acid;
  });
}

export function watersDiffer(a, b) {
  return canonicalJson(normalizeWater(a)) !== canonicalJson(normalizeWater(b));
}

/** A water as the copy question names it: its type, and " · <test name>" when tested. */
export function describeWater(water) {
  const w = normalizeWater(water);
  const name = w.tested && typeof water?.testName === 'string' ? water.testName.trim() : '';
  return waterType(w.type).label + (name ? ' · ' + name : '');
}

/** The tank layout another recipe offers, in `units`; null when it has none. */
export function recipeLayout(recipe, units) {
  const snap = recipe?.setupSnap;
  if (!snap || !Array.isArray(snap.tanks) || snap.tanks.length === 0) return null;
  return convertSnap(snap, normalizeUnits(recipe.units), normalizeUnits(units));
}

/**
 * What "Copy tanks and water" offers: {same: text} when nothing differs, else the question.
 * @param {object} current  the open setup (with its water's testName)
 * @param {object} other    the other recipe
 */
export function copyPlan(current, other, units, openName) {
  const otherName = typeof other?.name === 'string' && other.name.trim() ? other.name.trim() : '';
  const layout = recipeLayout(other, units);
  const tanks = layout !== null && tanksDiffer(current, { ...current, ...layout });
  const water = other?.sourceWater && typeof other.sourceWater === 'object' && watersDiffer(current.sourceWater, other.sourceWater);
  if (!tanks && !water) return { same: `${otherName || 'That recipe'} uses the same tanks and water as this one.` };
  const lines = [`From ${otherName || 'That recipe'} into ${openName || 'this recipe'}:`];
  if (tanks) lines.push(`Tanks: replaces your tank count (with ${normalizeSetup(layout).tanks.length}), which tank doses acid, the ratios, and the reservoir and tank volumes.`);
  if (water) lines.push(`Water: switches from ${describeWater(current.sourceWater)} to ${describeWater(other.sourceWater)}.`);
  const title = tanks && water ? 'Copy the tanks and water?' : water ? 'Copy the water?' : 'Copy the tanks?';
  const buttons = tanks && water
    ? [{ value: 'both', label: 'Tanks and water' }, { value: 'water', label: 'Water only' }, { value: 'tanks', label: 'Tanks only' }]
    : water ? [{ value: 'water', label: 'Copy the water' }] : [{ value: 'tanks', label: 'Copy the tanks' }];
  return { title, lines, buttons: [...buttons, { value: 'cancel', label: 'Cancel' }], layout, tanks, water };
}

/** The open setup after copying `what` ("both", "tanks", "water") from another recipe. */
export function applyCopy(current, plan, what, otherWater) {
  const next = { ...current };
  if ((what === 'both' || what === 'tanks') && plan.layout) {
    Object.assign(next, {
      systemType: plan.layout.systemType,
      reservoirVolume: plan.layout.reservoirVolume,
      batchTankVolume: plan.layout.batchTankVolume,
      tanks: plan.layout.tanks,
    });
  }
  if ((what === 'both' || what === 'water') && otherWater) next.sourceWater = otherWater;
  return normalizeSetup(next);
}

// ---------------------------------------------------------------------------------------------
// Summary tiles and chips

/** Texts of the summary tiles the setup owns. */
export function setupTiles(setup, units, mediumText, testName) {
  const s = normalizeSetup(setup);
  const unit = volumeUnit(units);
  const n = s.tanks.length;
  const tanksMain = s.systemType === 'reservoir'
    ? `${formatNumber(s.reservoirVolume, 1)} ${unit} reservoir`
    : `${n} concentrate ${n === 1 ? 'tank' : 'tanks'}`;
  const tanksSub = s.systemType === 'batch' ? `${formatNumber(s.batchTankVolume, 1)} ${unit} batch tank` : '';
  return {
    system: { value: systemLabel(s.systemType), sub: normalizeUnits(units) === 'metric' ? 'Metric' : 'Imperial' },
    medium: { value: mediumText || '-', sub: 'Set on Recipes' },
    water: {
      value: waterType(s.sourceWater.type)?.label || 'Choose one',
      sub: s.sourceWater.tested ? testName || 'Tested' : 'No water test',
    },
    tanks: { value: tanksMain, sub: tanksSub },
  };
}

/** The chips of the system bar: one per tank, or the reservoir. */
export function systemChips(setup, units) {
  const s = normalizeSetup(setup);
  const unit = volumeUnit(units);
  if (s.systemType === 'reservoir') return [{ text: `Reservoir ${formatNumber(s.reservoirVolume, 1)} ${unit}` }];
  const chips = s.tanks.map((t) => ({
    text: [t.name, t.acid ? 'Acid' : '', `1:${formatNumber(t.ratio, 2)}`, `${formatNumber(t.batch, 1)} ${unit}`].filter(Boolean).join(' · '),
    acid: t.acid,
  }));
  if (s.systemType === 'batch') chips.push({ text: `Batch tank ${formatNumber(s.batchTankVolume, 1)} ${unit}` });
  return chips;
}
