// What a bare US ZIP tells without any file: its state, a hardiness zone and the state's
// lawn zone, from the fixed tables.

import { STATE_ZONES, TURF_STATES, ZIP3_STATES, ZIP3_ZONES } from './location-tables.js';

/** The first five digits of the input, or null when it has fewer than five. */
function zipDigits(zip) {
  const digits = String(zip ?? '').replace(/\D+/g, '');
  return digits.length >= 5 ? digits.slice(0, 5) : null;
}

/** Two-letter state of a ZIP from its first three digits; null when no range holds it. */
export function stateForZip(zip) {
  const digits = zipDigits(zip);
  if (!digits) return null;
  const zip3 = Number(digits.slice(0, 3));
  const range = ZIP3_STATES.find(([first, last]) => zip3 >= first && zip3 <= last);
  return range ? range[2] : null;
}

/** Hardiness zone of a ZIP: its ZIP3's own entry, else its state's default, else null. */
export function zoneForZip(zip) {
  const digits = zipDigits(zip);
  if (!digits) return null;
  const own = ZIP3_ZONES.get(Number(digits.slice(0, 3)));
  if (own !== undefined) return own;
  const state = stateForZip(digits);
  return state && Object.hasOwn(STATE_ZONES, state) ? STATE_ZONES[state] : null;
}

/** Lawn zone of a US state: "cool", "transition", "warm", or null. */
export function turfForState(state) {
  const code = String(state ?? '').toUpperCase();
  return Object.hasOwn(TURF_STATES, code) ? TURF_STATES[code] : null;
}
