// The words under the location and elevation boxes: what the typed place was found to be, and
// the elevation the lookup suggests. Pure functions of the location record.
import { TURF_LABELS } from '../../lib/location-tables.js';
import { elevationForDisplay, normalizeUnits } from '../../lib/units.js';

export const HINT_EMPTY = 'Sets your climate zone, hardiness zone and frost dates for the lawn, garden and planting tools.';
export const HINT_LOOKING = 'Looking up that location…';
export const HINT_NOT_FOUND =
  'That place wasn\'t found. Adding the country helps (“Perth, Australia”). ' +
  'The tools will let you set zones and dates by hand instead.';
export const HINT_PENDING = 'checking climate history…';

const MONTHS = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];

/** Metres as shown in `units`, with thousands separators and its unit: "5,279 ft", "1,609 m". */
export function formatElevation(metres, units) {
  const shown = elevationForDisplay(metres, units);
  if (shown === null) return '';
  return `${shown.toLocaleString('en-US')} ${normalizeUnits(units) === 'metric' ? 'm' : 'ft'}`;
}

/** The elevation box's placeholder: the looked-up elevation when one is known. */
export function elevationPlaceholder(lookupM, units) {
  const text = typeof lookupM === 'number' && Number.isFinite(lookupM) ? formatElevation(lookupM, units) : '';
  return text ? `About ${text} from your location` : 'Optional';
}

function frostPart(frost) {
  if (!frost) return null;
  if (frost.frostFree) return 'about frost-free';
  const spring = frost.spring;
  if (!Array.isArray(spring) || !MONTHS[spring[0] - 1]) return null;
  return `last frost around ${MONTHS[spring[0] - 1]} ${spring[1]}`;
}

function southOfEquator(record) {
  return typeof record.lat === 'number' ? record.lat < 0 : record.southern === true;
}

/**
 * The hint for a location box.
 * @param {object} state
 * @param {string} state.text       what the box holds
 * @param {object|null} state.record the location record found so far (a ZIP table guess while
 *   pending), or null
 * @param {boolean} state.pending   whether a lookup is still running
 * @param {string} state.units      "imperial" or "metric"
 */
export function locationHint({ text, record, pending, units }) {
  if (!String(text ?? '').trim()) return HINT_EMPTY;
  if (!record) return pending ? HINT_LOOKING : HINT_NOT_FOUND;
  const parts = [];
  if (record.label) parts.push(record.label);
  if (record.hardiness != null) parts.push(`hardiness zone ${record.hardiness}`);
  if (record.turf && TURF_LABELS[record.turf]) parts.push(`${TURF_LABELS[record.turf].toLowerCase()} for lawns`);
  const frost = frostPart(record.frost);
  if (frost) parts.push(frost);
  if (typeof record.elev === 'number' && Number.isFinite(record.elev)) {
    parts.push((record.elevSet ? 'your elevation ' : 'elevation about ') + formatElevation(record.elev, units));
  }
  if (southOfEquator(record)) parts.push('Southern Hemisphere');
  if (pending) parts.push(HINT_PENDING);
  return parts.join(' · ');
}
