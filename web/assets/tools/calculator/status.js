// How a nutrient's total reads against the recipe's target: a tone ("ideal", "low", "high"), a
// "far" mark for totals well off the target, the label the page and the report print, and the
// scale the profile draws. Cl and Na targets are limits; the S target is a minimum.

export const LIMIT_NUTRIENTS = Object.freeze(['Cl', 'Na']);
const MAJORS = new Set(['N', 'P', 'K']);
const SECONDARIES = new Set(['Ca', 'Mg']);

/** Trace elements count as fine up to this many times their target. */
export const TRACE_FINE_FACTOR = 2.5;

export const STATUS_RULE =
  'N, P and K come first, then calcium and magnesium, then the rest. Sulfur over its target and trace elements up to 2.5 times theirs count as fine.';

const isLimit = (el) => LIMIT_NUTRIENTS.includes(el);

/** True when `value` is well off `target` for `el` (r = value ÷ target). */
export function isFar(el, value, target) {
  if (!(target > 0)) return false;
  const r = value / target;
  if (MAJORS.has(el)) return r < 0.8 || r > 1.25;
  if (SECONDARIES.has(el)) return r < 0.75 || r > 4 / 3;
  if (isLimit(el)) return r > 2;
  if (el === 'S') return r < 0.5;
  return r < 0.5 || r > 2;
}

/** "ideal", "low" or "high"; null without a target. */
export function toneOf(el, value, target) {
  if (!(target > 0)) return null;
  if (isLimit(el)) return value > target ? 'high' : 'ideal';
  if (value < 0.9 * target) return 'low';
  if (el === 'S') return 'ideal';
  const upper = MAJORS.has(el) || SECONDARIES.has(el) ? 1.1 : TRACE_FINE_FACTOR;
  return value > upper * target ? 'high' : 'ideal';
}

/**
 * The status of a total against its target.
 * @param {boolean} [withFar=true]  the profile's badges leave the far mark out
 * @returns {{tone: string|null, far: boolean, label: string}}
 */
export function targetStatus(el, value, target, { withFar = true } = {}) {
  const tone = toneOf(el, value, target);
  if (!tone) return { tone: null, far: false, label: 'no target' };
  // A total the rule counts as fine never reads as far off.
  const far = withFar && tone !== 'ideal' && isFar(el, value, target);
  let label;
  if (isLimit(el)) label = tone === 'ideal' ? 'Under limit' : far ? 'Over twice the limit' : 'Over limit';
  else if (el === 'S') label = tone === 'ideal' ? 'Enough' : far ? 'Under half the target' : 'Below target';
  else if (tone === 'ideal') label = 'On target';
  else if (MAJORS.has(el) || SECONDARIES.has(el)) {
    label = far ? (tone === 'low' ? 'Well below target' : 'Well above target') : tone === 'low' ? 'Below target' : 'Above target';
  } else {
    label = far ? (tone === 'low' ? 'Under half the target' : 'Over twice the target') : tone === 'low' ? 'Below target' : 'Above target';
  }
  return { tone, far, label };
}

/** The scale the profile draws for a nutrient with a target: its end, the band and the marker. */
export function profileScale(el, value, target) {
  const max = Math.max(1.6 * target, 1.15 * value) || 1;
  let from = 0.9 * target;
  let to = 1.1 * target;
  if (isLimit(el)) { from = 0; to = target; } else if (el === 'S') to = max;
  const pct = (x) => Math.min(100, Math.max(0, (x / max) * 100));
  return { max, bandFrom: pct(from), bandTo: pct(to), marker: pct(value) };
}

/** Tone of the ammonium-plus-urea share: within 5 points of the target is ideal. */
export function nh4Tone(sharePct, targetPct) {
  if (!(targetPct > 0) || !Number.isFinite(sharePct)) return null;
  if (sharePct < targetPct - 5) return 'low';
  if (sharePct > targetPct + 5) return 'high';
  return 'ideal';
}
