// The fertigation setup a recipe is made for: how the feed is mixed, the reservoir and batch
// tank, the concentrate tanks and the source water. Stored data of any age goes through
// `normalizeSetup`, so the tools downstream only ever see whole, sane records.
import { convert, normalizeUnits } from '../../lib/units.js';
import { normalizeSubstrate } from './media.js';

export const SYSTEM_TYPES = Object.freeze([
  Object.freeze({ key: 'reservoir', label: 'Reservoir/Watering Can (Direct Mix)' }),
  Object.freeze({ key: 'injector', label: 'Injector (Direct Feed)' }),
  Object.freeze({ key: 'batch', label: 'Injector (Batch Tank)' }),
]);

export const WATER_TYPES = Object.freeze([
  Object.freeze({ key: 'ro', label: 'RO (Reverse Osmosis)', pure: true }),
  Object.freeze({ key: 'di', label: 'DI (Deionized)', pure: true }),
  Object.freeze({ key: 'tap', label: 'Tap / City', pure: false }),
  Object.freeze({ key: 'well', label: 'Well', pure: false }),
  Object.freeze({ key: 'rain', label: 'Rainwater', pure: false }),
  Object.freeze({ key: 'mixture', label: 'A Mixture', pure: false }),
  Object.freeze({ key: 'other', label: 'Other', pure: false }),
]);

/** The nutrients a water test measures, in the order the water card lists them. */
export const WATER_NUTRIENTS = Object.freeze(['N', 'P', 'K', 'Ca', 'Mg', 'S', 'Na', 'Cl', 'Fe', 'Mn', 'B', 'Cu', 'Zn', 'Mo', 'Si']);
export const WATER_READINGS = Object.freeze(['pH', 'ec', 'alk', 'hardness']);

export const DEFAULT_SYSTEM = 'reservoir';
export const DEFAULT_WATER = 'ro';
export const DEFAULT_RESERVOIR_VOLUME = 50;
export const DEFAULT_BATCH_TANK_VOLUME = 200;
export const DEFAULT_TANK_RATIO = 100;
export const DEFAULT_TANK_BATCH = 5;
export const MAX_TANKS = 6;

const finite = (v) => {
  const n = typeof v === 'number' ? v : typeof v === 'string' && v.trim() !== '' ? Number(v) : NaN;
  return Number.isFinite(n) ? n : null;
};
const positiveOr = (v, fallback) => {
  const n = finite(v);
  return n !== null && n > 0 ? n : fallback;
};
const isObject = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);

/** "Tank A" for the first tank, "Tank B" for the second … */
export function tankName(index) {
  return 'Tank ' + String.fromCharCode(65 + index);
}

export function systemLabel(key) {
  return (SYSTEM_TYPES.find((s) => s.key === key) || SYSTEM_TYPES[0]).label;
}

export function waterType(key) {
  return WATER_TYPES.find((w) => w.key === key) || null;
}

/** 1 to 6 tanks with names, ratios, batch volumes and at most one acid tank (the first). */
export function normalizeTanks(list) {
  const source = Array.isArray(list) ? list.filter(isObject).slice(0, MAX_TANKS) : [];
  const tanks = source.length ? source : [{}, {}];
  let acidTaken = false;
  return tanks.map((t, i) => {
    const name = typeof t.name === 'string' && t.name.trim() ? t.name.trim() : tankName(i);
    const acid = t.acid === true && !acidTaken;
    if (acid) acidTaken = true;
    return {
      name,
      ratio: positiveOr(t.ratio, DEFAULT_TANK_RATIO),
      batch: positiveOr(t.batch, DEFAULT_TANK_BATCH),
      acid,
    };
  });
}

function numberMap(source, keys) {
  const out = {};
  for (const key of keys) out[key] = Math.max(0, finite(isObject(source) ? source[key] : null) ?? 0);
  return out;
}

/** Source water: a known type; values only for tested water of a type that is not pure. */
export function normalizeWater(water) {
  const w = isObject(water) ? water : {};
  const type = waterType(w.type) ? w.type : DEFAULT_WATER;
  const tested = w.tested === true && !waterType(type).pure;
  return {
    type,
    tested,
    ppm: tested ? numberMap(w.ppm, WATER_NUTRIENTS) : {},
    readings: tested ? numberMap(w.readings, WATER_READINGS) : {},
  };
}

/** A whole setup from stored data of any age; `undefined` gives the default setup. */
export function normalizeSetup(setup) {
  const s = isObject(setup) ? setup : {};
  return {
    systemType: SYSTEM_TYPES.some((t) => t.key === s.systemType) ? s.systemType : DEFAULT_SYSTEM,
    substrate: normalizeSubstrate(s.substrate),
    reservoirVolume: positiveOr(s.reservoirVolume, DEFAULT_RESERVOIR_VOLUME),
    batchTankVolume: positiveOr(s.batchTankVolume, DEFAULT_BATCH_TANK_VOLUME),
    tanks: normalizeTanks(s.tanks),
    sourceWater: normalizeWater(s.sourceWater),
  };
}

/** The tank layout part of a setup, as a recipe keeps it in `setupSnap`. */
export function snapOf(setup) {
  const s = normalizeSetup(setup);
  return {
    systemType: s.systemType,
    reservoirVolume: s.reservoirVolume,
    batchTankVolume: s.batchTankVolume,
    tanks: s.tanks.map((t) => ({ ...t })),
  };
}

/**
 * A tank layout written in `from` units, in `to` units: the reservoir, the batch tank and each
 * tank's batch convert; other fields stay. A new record; the given one is not changed.
 */
export function convertSnap(snap, from, to) {
  const a = normalizeUnits(from);
  const b = normalizeUnits(to);
  const s = isObject(snap) ? snap : {};
  const vol = (v) => (typeof v === 'number' && Number.isFinite(v) ? convert('tankVolume', v, a, b) : v);
  return {
    ...s,
    reservoirVolume: vol(s.reservoirVolume),
    batchTankVolume: vol(s.batchTankVolume),
    tanks: Array.isArray(s.tanks) ? s.tanks.map((t) => (isObject(t) ? { ...t, batch: vol(t.batch) } : t)) : s.tanks,
  };
}

/** "a reservoir", or "<n> injector tank(s)", with " with a batch tank" for a batch system. */
export function layoutText(setup) {
  const s = normalizeSetup(setup);
  if (s.systemType === 'reservoir') return 'a reservoir';
  const n = s.tanks.length;
  return `${n} injector ${n === 1 ? 'tank' : 'tanks'}` + (s.systemType === 'batch' ? ' with a batch tank' : '');
}

/** The water type's label, followed by " · <test name>" for tested water with a test name. */
export function waterLabel(water) {
  const w = isObject(water) ? water : {};
  const type = waterType(w.type) || waterType(DEFAULT_WATER);
  const testName = w.tested === true && typeof w.testName === 'string' ? w.testName.trim() : '';
  return type.label + (testName ? ' · ' + testName : '');
}
