// The recipe record: target ppm of every nutrient with the ammonium share, the preset it came
// from, the growing medium, and what the fertigation tools keep with it. Plain functions over
// plain records; the store side lives in store.js.
import { OTHER_NUTRIENTS } from '../fertilizers/model.js';
import { normalizeUnits } from '../../lib/units.js';
import { mediumLabel, normalizeSubstrate } from './media.js';

export const FIRST_RECIPE_NAME = 'My recipe';
export const UNTITLED_RECIPE_NAME = 'Untitled recipe';
export const NEW_RECIPE_NAME = 'New recipe';

/** The fields the recipes page edits; a save writes only those of them that changed. */
export const TARGET_FIELDS = Object.freeze([
  'targetN', 'targetP', 'targetK', 'targetMicros', 'targetNh4Pct', 'crop', 'cropStage', 'substrate',
]);

/** Cl and Na targets are limits (the most wanted in the feed); S is a minimum. */
export function microLabel(element) {
  if (element === 'Cl' || element === 'Na') return `${element} limit (max)`;
  if (element === 'S') return 'S (minimum)';
  return element;
}

const isObject = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);

/** A target as stored: a finite number of at least 0, else 0. */
export function targetValue(value) {
  const n = typeof value === 'number' ? value : typeof value === 'string' && value.trim() !== '' ? Number(value) : NaN;
  return Number.isFinite(n) && n > 0 ? n : 0;
}

/** The ammonium-plus-urea share of N: 0 to 100; anything unreadable is 0 (no target). */
export function clampNh4(value) {
  return Math.min(100, targetValue(value));
}

/** The twelve other-nutrient targets, every key present. */
export function normalizeMicros(micros) {
  const source = isObject(micros) ? micros : {};
  const out = {};
  for (const key of OTHER_NUTRIENTS) out[key] = targetValue(source[key]);
  return out;
}

/** Only the fields the page edits, normalised. */
export function targetsOf(data) {
  const d = isObject(data) ? data : {};
  return {
    targetN: targetValue(d.targetN),
    targetP: targetValue(d.targetP),
    targetK: targetValue(d.targetK),
    targetMicros: normalizeMicros(d.targetMicros),
    targetNh4Pct: clampNh4(d.targetNh4Pct),
    crop: typeof d.crop === 'string' ? d.crop : '',
    cropStage: typeof d.cropStage === 'string' ? d.cropStage : '',
    substrate: normalizeSubstrate(d.substrate),
  };
}

/**
 * A recipe as the tools use it. Stored fields the page does not know are kept as they are,
 * so a save from here never drops what another tool wrote.
 */
export function normalizeRecipe(data, id) {
  const d = isObject(data) ? data : {};
  const record = { ...d, ...targetsOf(d) };
  record.name = typeof d.name === 'string' ? d.name : '';
  record.rows = Array.isArray(d.rows) ? d.rows : [];
  record.foliar = Array.isArray(d.foliar) ? d.foliar : [];
  if (id !== undefined && id !== null && id !== '') record.id = id;
  return record;
}

/** JSON text with object keys sorted, so equal content gives equal text. */
export function canonicalJson(value) {
  const sort = (v) => {
    if (Array.isArray(v)) return v.map(sort);
    if (isObject(v)) {
      if (typeof v.toMillis === 'function') return { __ts: v.toMillis() };
      return Object.fromEntries(Object.keys(v).sort().map((k) => [k, sort(v[k])]));
    }
    return v;
  };
  return JSON.stringify(sort(value)) ?? 'null';
}

/** The fields of `after` (among `fields`) whose canonical JSON differs from `before`. */
export function changedFields(before, after, fields = TARGET_FIELDS) {
  const out = {};
  for (const field of fields) {
    if (canonicalJson(before?.[field]) !== canonicalJson(after?.[field])) out[field] = after[field];
  }
  return out;
}

/** A recipe's content for comparison: without its id and timestamps. */
export function contentOf(recipe) {
  const { id, createdAt, updatedAt, ...rest } = isObject(recipe) ? recipe : {};
  return canonicalJson(rest);
}

// ---------------------------------------------------------------------------------------------
// Names

/** Names compare trimmed and case-insensitively. */
export function nameKey(name) {
  return String(name ?? '').trim().toLocaleLowerCase();
}

/** True when a recipe other than `exceptId` already has `name`. */
export function nameInUse(recipes, name, exceptId = null) {
  const key = nameKey(name);
  return (recipes || []).some((r) => r && r.id !== exceptId && nameKey(r.name) === key);
}

/** "New recipe", or "New recipe 2", "New recipe 3" … the first not in use. */
export function nextNewName(recipes, base = NEW_RECIPE_NAME) {
  if (!nameInUse(recipes, base)) return base;
  for (let n = 2; ; n += 1) if (!nameInUse(recipes, `${base} ${n}`)) return `${base} ${n}`;
}

/** The name a new recipe made from older calculator state gets. */
export function startingName(recipeCount) {
  return recipeCount === 0 ? FIRST_RECIPE_NAME : UNTITLED_RECIPE_NAME;
}

// ---------------------------------------------------------------------------------------------
// New recipes from the open one

const copy = (v) => (v === undefined ? undefined : JSON.parse(JSON.stringify(v)));

/**
 * "New recipe…": no targets and no fertilizers, but the tanks, water and medium of the open
 * recipe; its acid settings come along without the measured pH of the moment.
 */
export function newRecipeFields(open, name) {
  const o = isObject(open) ? open : {};
  const fields = { name: String(name).trim(), rows: [] };
  if (o.setupSnap !== undefined) fields.setupSnap = copy(o.setupSnap);
  if (o.units !== undefined) fields.units = normalizeUnits(o.units);
  if (o.sourceWater !== undefined) fields.sourceWater = copy(o.sourceWater);
  fields.substrate = normalizeSubstrate(o.substrate);
  if (isObject(o.phAdjust)) fields.phAdjust = { ...copy(o.phAdjust), measuredPh: null };
  return fields;
}

/** "Save as new": every field of the open recipe (not its id or timestamps), the current
 * targets and the new name. */
export function copyFields(open, targets, name) {
  const { id, createdAt, updatedAt, ...rest } = isObject(open) ? open : {};
  return { ...copy(rest), ...copy(targets), name: String(name).trim() };
}

// ---------------------------------------------------------------------------------------------
// Older site links

const LINK_FIELDS = new Set(['recipeId', 'name']);

/** A site's `calc` as a link {recipeId, name}, or null when it holds no recipe id. */
export function linkOf(calc) {
  return isObject(calc) && typeof calc.recipeId === 'string' && calc.recipeId ? calc : null;
}

/** Calculator state an older `calc` carried itself (all but the link and time fields), or null. */
export function olderCalcState(calc) {
  if (!isObject(calc)) return null;
  const state = {};
  for (const [key, value] of Object.entries(calc)) {
    if (!LINK_FIELDS.has(key) && key !== 'createdAt' && key !== 'updatedAt') state[key] = value;
  }
  return Object.keys(state).length ? state : null;
}

/** True when an older `calc` still carries calculator rows of its own. */
export function hasOlderRows(calc) {
  return isObject(calc) && Array.isArray(calc.rows) && calc.rows.length > 0;
}

// ---------------------------------------------------------------------------------------------
// Text

/** Whole numbers as integers, others with up to two decimals. */
export function formatPpm(value) {
  const n = Number(value);
  if (!Number.isFinite(n)) return '0';
  if (Number.isInteger(n)) return String(n);
  return String(Math.round(n * 100) / 100);
}

export function npkText(recipe) {
  const t = targetsOf(recipe);
  return `N ${formatPpm(t.targetN)} · P ${formatPpm(t.targetP)} · K ${formatPpm(t.targetK)}`;
}

export function displayName(recipe) {
  const name = typeof recipe?.name === 'string' ? recipe.name.trim() : '';
  return name || UNTITLED_RECIPE_NAME;
}

/** The summary under a saved recipe's name in the list. `water` is the water's label or "". */
export function listSummary(recipe, waterText = '') {
  const rows = Array.isArray(recipe?.rows) ? recipe.rows.length : 0;
  const medium = isObject(recipe) && recipe.substrate ? mediumLabel(recipe.substrate) : '';
  return npkText(recipe) +
    (medium ? ' · ' + medium : '') +
    ` · ${rows} ${rows === 1 ? 'ingredient' : 'ingredients'}` +
    (waterText ? ' · ' + waterText : '');
}

export function recipeLinkText(name) {
  return `Changes save to ${name} automatically. To keep a copy of it under another name, type the name and hit Save as new.`;
}

export function scopeText(layout, water) {
  return `The medium is saved with this recipe, along with its tanks (${layout}) and water (${water}). Change those in the Fertigation Calculator.`;
}
