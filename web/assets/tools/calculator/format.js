// How the feed calculator writes amounts, strengths, ppm and volumes. Everything is computed in
// grams and litres; these functions are the only place the user's unit system shows.
import { GRAMS_PER_OUNCE, GRAMS_PER_POUND, LITRES_PER_US_GALLON } from '../fertilizers/model.js';
import { normalizeUnits, METRIC } from '../../lib/units.js';

// One fixed locale, so "1,892.7" reads the same on every desktop and in every report.
const numberFormats = new Map();
function fixed(value, maxDecimals) {
  let f = numberFormats.get(maxDecimals);
  if (!f) {
    f = new Intl.NumberFormat('en-US', { minimumFractionDigits: 0, maximumFractionDigits: maxDecimals });
    numberFormats.set(maxDecimals, f);
  }
  const text = f.format(value);
  return text === '-0' ? '0' : text;
}

/** A number with grouping and up to `decimals` decimals (trailing zeros dropped). */
export function formatNumber(value, decimals = 2) {
  const n = Number(value);
  return Number.isFinite(n) ? fixed(n, decimals) : '-';
}

const isMetric = (units) => normalizeUnits(units) === METRIC;

/** Litres in one volume unit of the system (1 for metric, 3.78541 for US gallons). */
export function litresPerUnit(units) {
  return isMetric(units) ? 1 : LITRES_PER_US_GALLON;
}

/** A volume typed in the user's unit, in litres. */
export function toLitres(volume, units) {
  return volume * litresPerUnit(units);
}

/** "L" or "gal". */
export function volumeUnit(units) {
  return isMetric(units) ? 'L' : 'gal';
}

/** "liters" or "gallons", as the setup labels read. */
export function volumeWord(units) {
  return isMetric(units) ? 'liters' : 'gallons';
}

/** Litres as "<v> L" or "<v> gal", one decimal at most. */
export function formatVolume(litres, units) {
  return `${formatNumber(litres / litresPerUnit(units), 1)} ${volumeUnit(units)}`;
}

/**
 * Grams of a product as the user measures it: millilitres for a liquid with a density, else a
 * mass in the unit system (mg below a hundredth of a gram in both systems).
 */
export function formatAmount(grams, units, density = null) {
  const g = Number(grams);
  if (!Number.isFinite(g)) return '-';
  if (density > 0) {
    const ml = g / density;
    if (ml >= 1000) return `${formatNumber(ml / 1000, 2)} L`;
    return `${formatNumber(ml, ml < 10 ? 2 : 1)} mL`;
  }
  if (g > 0 && g < 0.01) return `${formatNumber(g * 1000, 1)} mg`;
  if (isMetric(units)) {
    if (g >= 1000) return `${formatNumber(g / 1000, 2)} kg`;
    return `${formatNumber(g, g < 10 ? 2 : 1)} g`;
  }
  if (g >= GRAMS_PER_POUND) return `${formatNumber(g / GRAMS_PER_POUND, 2)} lb`;
  if (g < GRAMS_PER_OUNCE / 100) return `${formatNumber(g, 2)} g`;
  return `${formatNumber(g / GRAMS_PER_OUNCE, 2)} oz`;
}

/** Grams per litre as "<x> g/L", or per US gallon for imperial. */
export function formatConcentration(gPerL, units) {
  const n = Number(gPerL);
  if (!Number.isFinite(n)) return '-';
  const value = isMetric(units) ? n : n * LITRES_PER_US_GALLON;
  return `${formatNumber(value, Math.abs(value) < 1 ? 3 : 2)} ${isMetric(units) ? 'g/L' : 'g/gal'}`;
}

/** ppm: "<0.01" for traces, two decimals below 1, one below 10, whole from 10. */
export function formatPpmValue(ppm) {
  const n = Number(ppm);
  if (!Number.isFinite(n)) return '-';
  const a = Math.abs(n);
  if (a > 0 && a < 0.005) return '<0.01';
  return formatNumber(n, a < 1 ? 2 : a < 10 ? 1 : 0);
}

/** The share of the line an injector at 1:`ratio` draws: "≈ 1.00% injection". */
export function injectionText(ratio) {
  const r = Number(ratio);
  if (!(r > 0)) return '';
  const p = 100 / r;
  return `≈ ${p.toFixed(p >= 1 ? 2 : 3)}% injection`;
}

/** The units chip of the system bar. */
export function unitsLabel(units) {
  return isMetric(units) ? 'Metric (L · g/kg)' : 'Imperial (gal · lb/oz)';
}
