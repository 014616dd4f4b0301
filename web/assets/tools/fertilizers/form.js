// The fertilizer page's rules as plain functions: reading the product form into a record,
// the nitrate box, the saved list's cells, the library search and the rename carried into
// recipes. The page binds these to its elements.
import { OTHER_NUTRIENTS, isValidGrade, normalizeDensity, normalizeName, nitratePct, productPctToShare, totalN, compareNames } from './model.js';

export const MSG_NO_NAME = 'Give the product a name.';
export const MSG_BAD_GRADE = 'N-P-K must look like "5-12-26" (three numbers separated by hyphens).';
export const LIBRARY_LIMIT = 12;

const blank = (text) => String(text ?? '').trim() === '';
const num = (text) => {
  if (blank(text)) return null;
  const n = Number(String(text).trim());
  return Number.isFinite(n) ? n : null;
};

/**
 * The fields a save writes, from the form's raw values, or the message that stops it.
 * @param {{name, npk, nh4, urea, density, foliar, elements: Record<string, string>}} form
 * @returns {{fields?: object, error?: 'name'|'grade', message?: string}}
 */
export function productFromForm(form) {
  const name = String(form.name ?? '').trim();
  const npk = String(form.npk ?? '').trim();
  if (!name) return { error: 'name', message: MSG_NO_NAME };
  if (!isValidGrade(npk)) return { error: 'grade', message: MSG_BAD_GRADE };
  const fields = { name, npk };
  const n = totalN(npk);
  const nh4 = num(form.nh4);
  const urea = num(form.urea);
  if (nh4 !== null && n > 0) fields.nh4pct = productPctToShare(nh4, npk);
  if (urea !== null && n > 0) fields.ureapct = productPctToShare(urea, npk);
  for (const key of OTHER_NUTRIENTS) fields[key] = num(form.elements?.[key]) ?? 0;
  fields.density = normalizeDensity(form.density);
  fields.foliar = form.foliar === true;
  return { fields };
}

/** What the nitrate (auto) box shows: '' unless a form is entered and the grade has N. */
export function nitrateBox(npk, nh4Text, ureaText) {
  if (blank(nh4Text) && blank(ureaText)) return '';
  if (!(totalN(npk) > 0)) return '';
  return String(nitratePct(npk, num(nh4Text) ?? 0, num(ureaText) ?? 0));
}

/** A stored share of total N as the form's percent of product: '' when absent. */
export function formPct(share, npk) {
  if (share === undefined || share === null || share === '') return '';
  const n = totalN(npk);
  if (!(n > 0)) return String(share);
  return String(Math.round((share / 100) * n * 10) / 10);
}

/** The form's values for editing a stored product. */
export function formFromProduct(product) {
  const elements = {};
  for (const key of OTHER_NUTRIENTS) elements[key] = String(Number(product[key]) || 0);
  return {
    name: product.name ?? '',
    npk: product.npk ?? '',
    nh4: formPct(product.nh4pct, product.npk),
    urea: formPct(product.ureapct, product.npk),
    density: Number(product.density) > 0 ? String(product.density) : '',
    foliar: product.foliar === true,
    elements,
  };
}

/** An element in the saved list: "0" when it is nothing, else at most three decimals. */
export function formatElement(value) {
  const n = Number(value) || 0;
  if (Math.abs(n) < 1e-9) return '0';
  return String(Math.round(n * 1000) / 1000);
}

/** NH₄ % or Urea % of the product for the list, "·" when the field is absent. */
export function formatShare(share, npk) {
  if (share === undefined || share === null || share === '') return '·';
  return `${Math.round((share / 100) * totalN(npk) * 10) / 10}%`;
}

/** The saved list's cells for one product. */
export function listRow(product) {
  return {
    name: product.name + (product.foliar === true ? ' · foliar' : ''),
    npk: product.npk,
    nh4: formatShare(product.nh4pct, product.npk),
    urea: formatShare(product.ureapct, product.npk),
    elements: OTHER_NUTRIENTS.map((key) => formatElement(product[key])),
  };
}

export const countText = (n) => (n === 1 ? '1 product' : `${n} products`);

/** Built-in fertilizers whose normalised name starts with q or has a word starting with it. */
export function builtInMatches(q, builtIns) {
  if (!q) return [];
  return builtIns
    .filter((p) => !p.water)
    .filter((p) => {
      const key = normalizeName(p.name);
      return key.startsWith(q) || key.includes(' ' + q);
    })
    .map((p) => ({ ...p, key: normalizeName(p.name), id: normalizeName(p.name), builtIn: true }));
}

/**
 * Merge built-in matches and catalog documents by key, most used first.
 * @param {object[]} builtIn  from builtInMatches
 * @param {object[]} catalogDocs  catalog document data (with key)
 */
export function mergeLibrary(builtIn, catalogDocs) {
  const byKey = new Map(builtIn.map((e) => [e.key, { ...e }]));
  const entries = [...byKey.values()];
  for (const doc of catalogDocs) {
    const known = byKey.get(doc.key);
    if (known) {
      known.uses = doc.uses;
      continue;
    }
    entries.push({ ...doc, library: true });
  }
  const uses = (e) => Number(e.uses) || 0;
  return entries.sort((a, b) => uses(b) - uses(a) || compareNames(a.name, b.name)).slice(0, LIBRARY_LIMIT);
}

/** The non-zero elements of a library entry: "Mg 6.3 · S 8.5". */
export function elementLine(entry) {
  return OTHER_NUTRIENTS.filter((k) => Number(entry[k])).map((k) => `${k} ${entry[k]}`).join(' · ');
}

/** A recipe's changed lists when a product is renamed, or null when it does not use it. */
export function renameInRecipe(recipe, oldName, newName) {
  const changes = {};
  for (const field of ['rows', 'foliar']) {
    const list = recipe?.[field];
    if (!Array.isArray(list)) continue;
    let changed = false;
    const next = list.map((entry) => {
      if (entry && typeof entry === 'object' && entry.fertName === oldName) {
        changed = true;
        return { ...entry, fertName: newName };
      }
      return entry;
    });
    if (changed) changes[field] = next;
  }
  return Object.keys(changes).length ? changes : null;
}

/** The update message: `Updated "<name>".` and how many recipes took the new name. */
export function updatedMessage(name, recipesChanged) {
  let text = `Updated "${name}".`;
  if (recipesChanged === 1) text += ' 1 recipe uses the new name.';
  else if (recipesChanged > 1) text += ` ${recipesChanged} recipes use the new name.`;
  return text;
}
