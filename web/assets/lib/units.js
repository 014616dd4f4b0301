// The program's one table of unit conversions. Every tool keeps its numbers in one internal
// system and converts through here for display, input and a change of the user's system.
// Pure data and small functions; nothing here reads the profile.

export const IMPERIAL = 'imperial';
export const METRIC = 'metric';
export const UNIT_SYSTEMS = Object.freeze([IMPERIAL, METRIC]);
export const DEFAULT_UNITS = IMPERIAL;

/** Anything but exactly "metric" is imperial. */
export function normalizeUnits(value) {
  return value === METRIC ? METRIC : IMPERIAL;
}

/** The unit marker `u` that says in which system stored or linked numbers were written. */
export function unitMarker(system) {
  return normalizeUnits(system) === METRIC ? 'm' : 'i';
}

/** The system named by a marker ("m"/"i") or a system name; null for anything else. */
export function systemOf(markerOrSystem) {
  if (markerOrSystem === 'm' || markerOrSystem === METRIC) return METRIC;
  if (markerOrSystem === 'i' || markerOrSystem === IMPERIAL) return IMPERIAL;
  return null;
}

/**
 * Conversion kinds. metric = (imperial − offset) × factor; imperial = metric ÷ factor + offset.
 * `decimals` is the rounding applied after converting (null: the tool rounds for itself).
 */
export const CONVERSIONS = Object.freeze({
  volume: Object.freeze({ factor: 3.78541, offset: 0, decimals: 2, metric: 'L', imperial: 'gal' }),
  // Fertigation volumes (reservoir, batch tank, tank batch) and the older single-tool settings
  // have always used the exact US gallon; keep them on it so saved values round-trip unchanged.
  tankVolume: Object.freeze({ factor: 3.785411784, offset: 0, decimals: 2, metric: 'L', imperial: 'gal' }),
  length: Object.freeze({ factor: 0.3048, offset: 0, decimals: 2, metric: 'm', imperial: 'ft' }),
  shortLength: Object.freeze({ factor: 2.54, offset: 0, decimals: 2, metric: 'cm', imperial: 'in' }),
  temperature: Object.freeze({ factor: 5 / 9, offset: 32, decimals: 1, metric: '°C', imperial: '°F' }),
  temperatureDifference: Object.freeze({ factor: 5 / 9, offset: 0, decimals: null, metric: '°C', imperial: '°F' }),
  elevation: Object.freeze({ factor: 1 / 3.28084, offset: 0, decimals: 0, metric: 'm', imperial: 'ft' }),
});

export const FEET_PER_METRE = 3.28084;

function kindOf(kind) {
  const entry = CONVERSIONS[kind];
  if (!entry) throw new Error(`Unknown conversion kind "${kind}"`);
  return entry;
}

/** Round half away from zero to `decimals` places, without binary-fraction surprises. */
export function roundTo(value, decimals) {
  if (decimals == null || !Number.isFinite(value)) return value;
  const scale = 10 ** decimals;
  const scaled = Number((Math.abs(value) * scale).toPrecision(15));
  return Math.sign(value) * Math.round(scaled) / scale || 0;
}

const isNumber = (value) => typeof value === 'number' && Number.isFinite(value);

/** Imperial → metric for `kind`, rounded by the kind unless `round` is false. Values that are
 * not finite numbers come back as they are. */
export function toMetric(kind, value, { round = true } = {}) {
  if (!isNumber(value)) return value;
  const k = kindOf(kind);
  const metric = (value - k.offset) * k.factor;
  return round ? roundTo(metric, k.decimals) : metric;
}

/** Metric → imperial for `kind`; same rules as `toMetric`. */
export function toImperial(kind, value, { round = true } = {}) {
  if (!isNumber(value)) return value;
  const k = kindOf(kind);
  const imperial = value / k.factor + k.offset;
  return round ? roundTo(imperial, k.decimals) : imperial;
}

/** Convert between systems given as names or markers; the same system leaves `value` alone. */
export function convert(kind, value, from, to, options) {
  const source = systemOf(from);
  const target = systemOf(to);
  if (!source || !target) throw new Error(`Unknown unit system "${source ? to : from}"`);
  kindOf(kind);
  if (source === target) return value;
  return target === METRIC ? toMetric(kind, value, options) : toImperial(kind, value, options);
}

/** The unit symbol of `kind` in `system` ("L", "gal", "°C" …). */
export function unitLabel(kind, system) {
  return kindOf(kind)[normalizeUnits(system)];
}

/** Metres as shown in `system`: whole metres, or metres × 3.28084 rounded to whole feet. */
export function elevationForDisplay(metres, system) {
  if (!isNumber(metres)) return null;
  return normalizeUnits(system) === METRIC ? roundTo(metres, 0) : roundTo(metres * FEET_PER_METRE, 0);
}

/** An elevation typed in `system` back to metres (feet ÷ 3.28084), unrounded; null when not a
 * finite number. */
export function elevationToMetres(value, system) {
  if (!isNumber(value)) return null;
  return normalizeUnits(system) === METRIC ? value : value / FEET_PER_METRE;
}

/**
 * Convert the named fields of a record between systems: `kinds` maps field name → kind.
 * Fields that are absent, empty or not numbers stay as they are; with `text` true, text that
 * reads as a finite number (as in a page address) converts too and stays text.
 * Returns a new record; the given one is not changed.
 */
export function convertFields(record, kinds, from, to, { text = false } = {}) {
  const out = { ...record };
  for (const [field, kind] of Object.entries(kinds)) {
    const value = out[field];
    if (isNumber(value)) {
      out[field] = convert(kind, value, from, to);
    } else if (text && typeof value === 'string' && value.trim() !== '' && Number.isFinite(Number(value))) {
      out[field] = String(convert(kind, Number(value), from, to));
    }
  }
  return out;
}
