// What a change of unit system does to each kind of saved work. Pure: each function takes a
// document's data and answers the fields to merge back, or null when nothing changes. The
// page's unit switch (unit-switch.js) reads and writes the documents.
import { convert, convertFields, normalizeUnits, systemOf, unitMarker } from '../../lib/units.js';

/** Fertigation volumes: the exact US gallon, two decimals. */
export const SETUP_VOLUMES = Object.freeze(['reservoirVolume', 'batchTankVolume']);

/** Fields of per-site tool documents (by tool key) and their conversion kinds. */
export const TOOL_FIELDS = Object.freeze({
  ph: Object.freeze({ volume: 'volume' }),
  soilless: Object.freeze({ potVol: 'volume', potHeight: 'shortLength' }),
  topoff: Object.freeze({ tankSize: 'volume', amountLeft: 'volume' }),
  lighting: Object.freeze({ areaL: 'length', areaW: 'length' }),
});

/** Fields of a saved lighting recipe (users/<uid>/lightingRecipes/<id>). */
export const LIGHTING_RECIPE_FIELDS = TOOL_FIELDS.lighting;

/** Older single-tool settings documents (users/<uid>/settings/<name>): all volumes. */
export const OLDER_SETTINGS_FIELDS = Object.freeze({
  soilless: Object.freeze({ potVol: 'tankVolume' }),
  ph: Object.freeze({ volume: 'tankVolume' }),
  topoff: Object.freeze({ tankSize: 'tankVolume', amountLeft: 'tankVolume' }),
});

const isMap = (value) => value !== null && typeof value === 'object' && !Array.isArray(value);
const isNumber = (value) => typeof value === 'number' && Number.isFinite(value);
const isBlank = (value) => value === undefined || value === null || value === '';

/** The systems of a switch, or null when there is nothing to convert. */
function systems(from, to) {
  const a = systemOf(from);
  const b = systemOf(to);
  return a && b && a !== b ? [a, b] : null;
}

/**
 * A fertigation setup (a site's `setup`, its `calc.setupSnap`, a recipe's `setupSnap`, the
 * grow settings) with its reservoir, batch tank and every tank's batch converted. Returns the
 * new map, or null when no value changed. Values that are not numbers stay as they are.
 */
export function convertSetup(setup, from, to) {
  const sys = systems(from, to);
  if (!sys || !isMap(setup)) return null;
  let changed = false;
  const out = { ...setup };
  for (const field of SETUP_VOLUMES) {
    if (!isNumber(out[field])) continue;
    const next = convert('tankVolume', out[field], ...sys);
    if (next !== out[field]) changed = true;
    out[field] = next;
  }
  if (Array.isArray(setup.tanks)) {
    out.tanks = setup.tanks.map((tank) => {
      if (!isMap(tank) || !isNumber(tank.batch)) return tank;
      const batch = convert('tankVolume', tank.batch, ...sys);
      if (batch !== tank.batch) changed = true;
      return { ...tank, batch };
    });
  }
  return changed ? out : null;
}

/** What a site document (users/<uid>/spaces/<id>) merges back: `setup` and `calc.setupSnap`. */
export function siteChanges(site, from, to) {
  if (!isMap(site)) return null;
  const changes = {};
  const setup = convertSetup(site.setup, from, to);
  if (setup) changes.setup = setup;
  const snap = isMap(site.calc) ? convertSetup(site.calc.setupSnap, from, to) : null;
  if (snap) changes.calc = { setupSnap: snap };
  return Object.keys(changes).length ? changes : null;
}

/**
 * Convert the listed fields that hold a value. Numbers convert; so does text that reads as a
 * number (some fields, such as a pot height, are kept as typed), and it stays text, so that a
 * document marked with the new system never holds a number of the old one.
 */
function convertListed(data, kinds, from, to) {
  const present = Object.keys(kinds).filter((field) => !isBlank(data[field]));
  if (present.length === 0) return null;
  const converted = convertFields(data, kinds, from, to, { text: true });
  return Object.fromEntries(present.map((field) => [field, converted[field]]));
}

/**
 * A document that says its own system with `u` (a per-site tool document or a lighting
 * recipe): one that already has `u` is left alone; otherwise its listed fields that hold a
 * value are converted and `u` marks the new system. Null when there is nothing to write.
 */
export function markedDocChanges(data, kinds, from, to) {
  const sys = systems(from, to);
  if (!sys || !isMap(data) || !kinds || data.u !== undefined) return null;
  const fields = convertListed(data, kinds, ...sys);
  return fields ? { ...fields, u: unitMarker(sys[1]) } : null;
}

/** A per-site tool document, by its tool key. */
export function toolDocChanges(toolKey, data, from, to) {
  return markedDocChanges(data, TOOL_FIELDS[toolKey], from, to);
}

/**
 * A target recipe: its `setupSnap` is converted and `units` set to the new system. The recipe
 * names the system of its snapshot in `units`; a recipe already in the new system is left
 * alone rather than converted a second time.
 */
export function recipeChanges(recipe, from, to) {
  const sys = systems(from, to);
  if (!sys || !isMap(recipe)) return null;
  const own = systemOf(recipe.units) || sys[0];
  if (own === sys[1]) return null;
  const changes = { units: normalizeUnits(sys[1]) };
  const snap = convertSetup(recipe.setupSnap, own, sys[1]);
  if (snap) changes.setupSnap = snap;
  return changes;
}

/** An older single-tool settings document (soilless, ph, topoff) by its name. */
export function olderSettingsChanges(name, data, from, to) {
  const sys = systems(from, to);
  const kinds = OLDER_SETTINGS_FIELDS[name];
  if (!sys || !kinds || !isMap(data)) return null;
  const fields = convertListed(data, kinds, ...sys);
  if (!fields) return null;
  const changed = Object.entries(fields).filter(([field, value]) => value !== data[field]);
  return changed.length ? Object.fromEntries(changed) : null;
}
