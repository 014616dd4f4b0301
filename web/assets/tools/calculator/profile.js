// The nutrient profile of a feed against the open recipe's targets: which nutrients show, with
// what status, and the foliar sprays noted under the nutrient they spray.
import { OTHER_NUTRIENTS } from '../fertilizers/model.js';
import { formatPpmValue } from './format.js';
import { LIMIT_NUTRIENTS, nh4Tone, profileScale, targetStatus } from './status.js';
import { EMPTY_PRODUCT } from './dosing.js';

export const NO_OTHERS_TEXT = 'No other nutrients in this recipe yet.';

/** The target of a nutrient in a recipe's target fields (0 = none). */
export function targetOf(targets, el) {
  const t = targets || {};
  const v = el === 'N' ? t.targetN : el === 'P' ? t.targetP : el === 'K' ? t.targetK : t.targetMicros?.[el];
  return typeof v === 'number' && v > 0 ? v : 0;
}

/** "Foliar spray" lines by sprayed element. */
export function foliarNotes(result) {
  const out = {};
  for (const f of result.foliar) {
    if (f.row.fertName === EMPTY_PRODUCT) continue;
    const el = f.row.baseElement;
    const text = f.row.basePPM > 0
      ? `${f.row.fertName} · ${formatPpmValue(f.row.basePPM)} ppm ${el} in the spray`
      : `${f.row.fertName} · spray strength not set`;
    (out[el] ||= []).push(text);
  }
  return out;
}

function entry(el, value, target, withFar) {
  const status = targetStatus(el, value, target, { withFar });
  return { el, value, target, status, scale: target > 0 ? profileScale(el, value, target) : null };
}

/**
 * The profile: N, P and K always, then every other nutrient that is present, has a target or
 * is sprayed; the rest listed as not present.
 * @param {boolean} [withFar=false]  the page's badges leave the far mark out; the report keeps it
 */
export function profileOf(result, targets, { withFar = false } = {}) {
  const notes = foliarNotes(result);
  const main = ['N', 'P', 'K'].map((el) => ({ ...entry(el, result.totals[el], targetOf(targets, el), withFar), foliar: notes[el] || [] }));
  const others = [];
  const notPresent = [];
  for (const el of OTHER_NUTRIENTS) {
    const value = result.totals[el];
    const target = targetOf(targets, el);
    if (value > 0 || target > 0 || notes[el]) others.push({ ...entry(el, value, target, withFar), foliar: notes[el] || [] });
    else notPresent.push(el);
  }
  return {
    main,
    others,
    notPresent,
    notPresentText: others.length ? (notPresent.length ? `Not present: ${notPresent.join(', ')}` : '') : NO_OTHERS_TEXT,
  };
}

/** The "Other targets" table: each other nutrient with a target, its total and target. */
export function otherTargets(result, targets) {
  return OTHER_NUTRIENTS.filter((el) => targetOf(targets, el) > 0).map((el) => {
    const target = targetOf(targets, el);
    const prefix = LIMIT_NUTRIENTS.includes(el) ? '≤ ' : el === 'S' ? '≥ ' : '';
    return { el, value: result.totals[el], target, targetText: prefix + formatPpmValue(target), status: targetStatus(el, result.totals[el], target) };
  });
}

/** The ammonium-plus-urea share line: "<x>% ammonium + urea" and its target. */
export function nh4Share(result, targets) {
  const n = result.nitrogen;
  const target = typeof targets?.targetNh4Pct === 'number' && targets.targetNh4Pct > 0 ? targets.targetNh4Pct : 0;
  if (n.reducedPct === undefined) return null;
  return {
    pct: n.reducedPct,
    text: `${formatPpmValue(n.reducedPct)}% ammonium + urea` + (target ? ` / ${formatPpmValue(target)}% target` : ''),
    target,
    tone: nh4Tone(n.reducedPct, target),
  };
}

/** The note under the nitrogen bar when some products declare no N form. */
export function unknownFormText(result, shareShown) {
  const names = result.nitrogen.unknownNames;
  if (!names.length) return '';
  return `No N form entered for ${names.join(', ')}. Add the ammoniacal and urea N from the label in My Fertilizers` +
    (shareShown ? '; the share counts only the N with a form' : '');
}
