// What products may share a concentrate, the order to dissolve them in, and whether a
// concentrate is too strong to dissolve at all.
import { elementalPercents, gradeParts } from '../fertilizers/model.js';

// Product records are plain data that nobody edits in place (an edit saves a new record), so
// their analysis is worked out once per record: a recalculation asks for it many times over.
const percentCache = new WeakMap();
const classCache = new WeakMap();

/** elementalPercents, remembered per product record. */
export function percentsOf(product) {
  if (!product || typeof product !== 'object') return elementalPercents(product);
  let pct = percentCache.get(product);
  if (!pct) {
    pct = Object.freeze(elementalPercents(product));
    percentCache.set(product, pct);
  }
  return pct;
}

/** The classes a product belongs to for compatibility and mixing order. */
export function productClass(product) {
  const cached = product && typeof product === 'object' ? classCache.get(product) : null;
  if (cached) return cached;
  const pct = percentsOf(product);
  const grade = gradeParts(product?.npk);
  const cls = Object.freeze({
    calcium: pct.Ca > 0,
    phosphate: grade[1] > 0 || pct.P > 0,
    sulfate: pct.S > 0,
    silica: pct.Si > 0,
    microOnly: grade.every((x) => x === 0),
  });
  if (product && typeof product === 'object') classCache.set(product, cls);
  return cls;
}

/** True for a silica product (a row that picks one is dosed on Si). */
export function isSilica(product) {
  return Boolean(product) && percentsOf(product).Si > 0;
}

const CHELATE = /\b(EDTA|HEDTA|DTPA|EDDHA|chelate|chelated)\b/i;

/** Dissolving order: silica −1 first, then chelates and micro-only 0, sulfates and phosphates 1,
 * everything else 2, calcium 3 last. An unknown product ranks 1. */
export function mixingRank(product) {
  if (!product) return 1;
  const c = productClass(product);
  if (c.silica) return -1;
  if (c.calcium) return 3;
  if (CHELATE.test(String(product.name ?? ''))) return 0;
  if (c.sulfate || c.phosphate) return 1;
  if (c.microOnly) return 0;
  return 2;
}

// ---------------------------------------------------------------------------------------------
// Solubility
//
// A product's label gives its analysis, not its salts, so each product is matched to the
// reference salt its analysis points to, and that salt's solubility in water at 20 °C is the
// most of that product a litre of concentrate can hold. Figures are grams of the salt per litre
// of water at 20 °C, from the CRC Handbook of Chemistry and Physics ("Aqueous solubility of
// inorganic compounds at various temperatures") and, for the fertilizer grades, the makers'
// technical data sheets:
//   calcium nitrate (fertilizer grade, 15.5-0-0 + 19 % Ca)  1,200 g/L
//   urea                                                     1,080 g/L
//   magnesium sulfate heptahydrate (Epsom salt)                710 g/L
//   monoammonium phosphate (12-61-0)                           370 g/L
//   potassium chloride                                         340 g/L
//   potassium nitrate (13-0-46)                                316 g/L
//   monopotassium phosphate (0-52-34)                          226 g/L
//   potassium sulfate (0-0-50)                                 111 g/L
//   sodium ferric EDTA and similar chelates                     90 g/L
//   boric acid                                                  47 g/L
// Complete N-P-K blends are held to potassium nitrate's figure, the least soluble salt they
// are usually made from; anything unmatched to the same 316 g/L.
// Several products in one concentrate share its water, so each uses up its concentration ÷ its
// limit of it, and the concentrate is too strong when those shares add up past the margin.
// Solubility falls in cold water, so the warning comes at 90 % of the room-temperature figure,
// before the tank actually refuses to dissolve.

export const SOLUBILITY_G_PER_L = Object.freeze({
  calciumNitrate: 1200,
  urea: 1080,
  magnesiumSulfate: 710,
  monoammoniumPhosphate: 370,
  potassiumChloride: 340,
  potassiumNitrate: 316,
  monopotassiumPhosphate: 226,
  potassiumSulfate: 111,
  chelate: 90,
  boricAcid: 47,
});

export const SOLUBILITY_MARGIN = 0.9;

/** The reference salt a product's analysis points to (a key of SOLUBILITY_G_PER_L). */
export function referenceSalt(product) {
  const pct = percentsOf(product);
  const c = productClass(product);
  if (pct.Ca > 0 && pct.N > 0) return 'calciumNitrate';
  if (c.microOnly) {
    if (pct.B >= 10) return 'boricAcid';
    if (pct.Mg > 0 && pct.S > 0) return 'magnesiumSulfate';
    if (pct.Fe > 0 || pct.Mn > 0 || pct.Zn > 0 || pct.Cu > 0) return 'chelate';
    return 'potassiumNitrate';
  }
  const n = pct.N > 0;
  const p = pct.P > 0;
  const k = pct.K > 0;
  if (n && !p && !k) return pct.N >= 40 ? 'urea' : 'potassiumNitrate';
  if (n && p && !k) return 'monoammoniumPhosphate';
  if (!n && p && k) return 'monopotassiumPhosphate';
  if (!n && !p && k) return pct.S > 0 ? 'potassiumSulfate' : pct.Cl > 0 ? 'potassiumChloride' : 'potassiumNitrate';
  return 'potassiumNitrate';
}

/** Grams per litre of concentrate a product can dissolve to; Infinity for a liquid (a product
 * with a density is already a solution and only dilutes). */
export function solubilityLimit(product) {
  if (product?.density > 0) return Infinity;
  return SOLUBILITY_G_PER_L[referenceSalt(product)];
}

/**
 * The share of a concentrate's dissolving capacity its products use (1 = saturated).
 * @param {Array<{product: object, concGperL: number}>} parts
 */
export function saturation(parts) {
  let sum = 0;
  for (const { product, concGperL } of parts) {
    const limit = solubilityLimit(product);
    if (concGperL > 0 && Number.isFinite(limit)) sum += concGperL / limit;
  }
  return sum;
}

/** True when a concentrate is too strong to count on it dissolving. */
export function isOverSolubility(parts) {
  return saturation(parts) > SOLUBILITY_MARGIN;
}

// ---------------------------------------------------------------------------------------------
// Compatibility warnings

export const OVER_SOLUBILITY_TEXT =
  'This concentrate may be too strong to fully dissolve. Lower the ratio or move some products to another tank.';
export const RESERVOIR_NOTE =
  "This batch has both calcium and sulfate/phosphate. In a dilute reservoir that's fine as long as you fully dissolve each product before adding the next. Never pre-mix them as concentrates.";

const names = (list) => [...new Set(list.map((x) => x.name))].join(', ');

/** Does this row's product supply `el` to its tank? (dosed on it, or a micro-only product) */
function supplies(item, el) {
  return percentsOf(item.product)[el] > 0 && (item.baseElement === el || item.cls.microOnly);
}

/**
 * Warnings for the products of one concentrate tank.
 * @param {Array<{name: string, product: object, baseElement: string}>} items
 * @returns {Array<{level: 'high'|'note', kind: string, text: string}>}
 */
export function tankWarnings(items, { overSolubility = false } = {}) {
  const list = items.filter((i) => i.product).map((i) => ({ ...i, cls: productClass(i.product) }));
  const out = [];
  const calcium = list.filter((i) => i.cls.calcium);
  const sulfPhos = list.filter((i) => (i.cls.sulfate || i.cls.phosphate) && !i.cls.calcium);
  if (calcium.length && sulfPhos.length) {
    out.push({
      level: 'high',
      kind: 'calcium',
      text: `Calcium (${names(calcium)}) is sharing this tank with sulfate/phosphate (${names(sulfPhos)}). Concentrated, these precipitate as gypsum or calcium phosphate. Keep calcium in its own tank.`,
    });
  }
  const iron = list.filter((i) => supplies(i, 'Fe'));
  const phosNotIron = list.filter((i) => i.cls.phosphate && !iron.includes(i));
  if (iron.length && phosNotIron.length) {
    out.push({
      level: 'high',
      kind: 'iron',
      text: `Iron (${names(iron)}) is sharing this tank with phosphate (${names(phosNotIron)}). Concentrated, they lock up as iron phosphate. Put iron chelate with your calcium / nitrate tank instead.`,
    });
  }
  const silica = list.filter((i) => i.cls.silica);
  const clash = list.filter((i) => !i.cls.silica && (i.cls.calcium || i.cls.phosphate || i.cls.sulfate || i.cls.microOnly));
  if (silica.length && clash.length) {
    out.push({
      level: 'high',
      kind: 'silica',
      text: `Silica (${names(silica)}) is sharing this tank with ${names(clash)}. Concentrated, silica turns to gel with acidic products and settles out with calcium. Give silica its own tank.`,
    });
  }
  const metals = list.filter((i) => ['Mn', 'Zn', 'Cu'].some((el) => supplies(i, el)));
  const phosNotMetals = list.filter((i) => i.cls.phosphate && !metals.includes(i));
  if (metals.length && phosNotMetals.length) {
    out.push({
      level: 'note',
      kind: 'metals',
      text: `Manganese / zinc / copper (${names(metals)}) can slowly precipitate with concentrated phosphate (${names(phosNotMetals)}) if pH drifts up. Less critical than iron: fine in the phosphate tank as long as you keep it on the acidic side.`,
    });
  }
  if (overSolubility) out.push({ level: 'high', kind: 'solubility', text: OVER_SOLUBILITY_TEXT });
  return out;
}

/** The one note a reservoir batch can carry. */
export function reservoirWarnings(items) {
  const list = items.filter((i) => i.product).map((i) => productClass(i.product));
  const calcium = list.some((c) => c.calcium);
  const sulfPhos = list.some((c) => (c.sulfate || c.phosphate) && !c.calcium);
  return calcium && sulfPhos ? [{ level: 'note', kind: 'reservoir', text: RESERVOIR_NOTE }] : [];
}

/** A warning as printed: high ones lead with "⚠ ". */
export function warningText(w) {
  return (w.level === 'high' ? '⚠ ' : '') + w.text;
}
