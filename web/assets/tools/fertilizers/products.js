// The products the program knows without the user: the seed catalog the library search starts
// from, and the built-in list offered by the feeding pages. Values are label percents; P and K
// stay in the grade as oxides.
import { collection, db, getDocs, orderBy, query, registerSeeds } from '../../lib/store.js';
import { OTHER_NUTRIENTS, compareNames, normalizeProduct } from './model.js';

export const CATALOG = 'catalog';

const withElements = (values) => {
  const out = {};
  for (const key of OTHER_NUTRIENTS) out[key] = values[key] ?? 0;
  return out;
};

// [key, name, npk, elements, uses]
const SEED_ROWS = [
  ['boric acid', 'Boric Acid', '0-0-0', { B: 17.5 }, 1],
  ['calcium edta', 'Calcium EDTA', '0-0-0', { Ca: 9.5 }, 1],
  ['calcium nitrate', 'Calcium Nitrate', '15.5-0-0', { Ca: 19 }, 1],
  ['calmag athena', 'CalMag (Athena)', '2-0-0', { Ca: 2.1, Mg: 1.1, Fe: 0.06 }, 1],
  ['chem gro tomato', 'Chem-Gro Tomato', '4-18-38', { Fe: 0.4, Mn: 0.2, Zn: 0.05, Cu: 0.05, B: 0.2, Mo: 0.01, Na: 0.2, Cl: 1 }, 1],
  ['drip hydro 0 32 32', 'Drip-Hydro 0-32-32', '0-32-32', { Mg: 2.96, S: 7.28 }, 2],
  ['drip hydro 0 7 25', 'Drip-Hydro 0-7-25', '0-7-25', { Mg: 4.65, S: 13.1 }, 2],
  ['drip hydro 15 0 0', 'Drip-Hydro 15-0-0', '15-0-0', { Ca: 19 }, 2],
  ['drip hydro powder d', 'Drip Hydro Powder D', '0-0-0', { Fe: 8.13, Mn: 2.6, Zn: 1.3, Cu: 0.25, B: 0.98, Mo: 0.98 }, 1],
  ['dynagrow pro tekt', 'DynaGrow Pro-Tekt', '0-0-3', { Si: 3.6 }, 1],
  ['florabloom', 'FloraBloom', '0-5-4', { Mg: 1.5, S: 1 }, 1],
  ['floragro', 'FloraGro', '2-1-6', { Mg: 0.5 }, 1],
  ['floramicro', 'FloraMicro', '5-0-1', { Ca: 5, Fe: 0.1, Mn: 0.05, Zn: 0.015, Cu: 0.01, B: 0.01, Mo: 0.0008 }, 1],
  ['jacks 15 5 15 ca mg', "Jack's 15-5-15 Ca-Mg", '15-5-15', { Ca: 4, Mg: 2, Fe: 0.075, Mn: 0.0375, Zn: 0.0375, Cu: 0.0075, B: 0.015, Mo: 0.0075 }, 2],
  ['jacks 20 20 20', "Jack's 20-20-20", '20-20-20', { Mg: 0.05, Fe: 0.05, Mn: 0.025, Zn: 0.0025, Cu: 0.0036, B: 0.0068, Mo: 0.0009 }, 3],
  ['jacks cal nit part b', "Jack's Cal Nit Part B", '15-0-0', { Ca: 18 }, 1],
  ['jacks cal nit part b boost', 'Jack\'s Cal Nit Part B "Boost"', '15-0-0', { Ca: 18 }, 2],
  ['jacks part a', "Jack's Part A", '5-12-26', { Mg: 6.3, S: 8.5, Fe: 0.3, Mn: 0.05, Zn: 0.015, Cu: 0.015, B: 0.05, Mo: 0.019 }, 4],
  ['magnesium sulfate', 'Magnesium Sulfate', '0-0-0', { Mg: 10, S: 13 }, 1],
  ['potassium nitrate', 'Potassium Nitrate', '13.6-0-46', {}, 1],
  ['potassium sulfate', 'Potassium Sulfate', '0-0-50', { S: 17.5 }, 1],
  ['potassium sulfate k2so4 993', 'Potassium Sulfate (K2SO4) 99.3%', '0-0-53', { Mg: 0.01, S: 18, Cl: 0.07 }, 1],
  ['sprint 330 fe edta', 'Sprint 330 Fe EDTA', '7-0-0', { Fe: 10 }, 1],
  ['superthrive pro tekt', 'SUPERthrive Pro-Tekt', '0-0-3', { Si: 2 }, 1],
  ['urea', 'Urea', '46-0-0', {}, 1],
];

/** The seed catalog documents by id (= key). */
export const SEED_CATALOG = Object.freeze(Object.fromEntries(
  SEED_ROWS.map(([key, name, npk, elements, uses]) => [key, Object.freeze({ key, name, npk, ...withElements(elements), uses })]),
));

// [name, npk, elements, nh4pct, ureapct]; null leaves the share out.
const BUILT_IN_ROWS = [
  ["Jack's Part A", '5-12-26', { Mg: 6.3, S: 8.5, B: 0.05, Cu: 0.015, Fe: 0.3, Mn: 0.05, Mo: 0.019, Zn: 0.015 }, 0, null],
  ['Jack\'s Cal Nit Part B "Boost"', '15-0-0', { Ca: 18 }, 6.7, null],
  ['CalMag (Athena)', '2-0-0', { Mg: 1.1, Ca: 2.1, Fe: 0.06 }, 0, null],
  ['Potassium Nitrate', '13.6-0-46', {}, 0, null],
  ['Calcium Nitrate', '15.5-0-0', { Ca: 19 }, 7, null],
  ['Magnesium Sulfate', '0-0-0', { Mg: 10, S: 13 }, null, null],
  ['Hort Americas 9-7-37', '9-7-37', { B: 0.09, Cu: 0.05, Fe: 0.5, Mn: 0.19, Mo: 0.01, Zn: 0.19, Na: 0.1 }, 0, null],
  ['Haifa Calcium Nitrate GG', '15.5-0-0', { Ca: 18.9 }, 7.1, null],
  ['Haifa Bittermag Magnesium Sulfate', '0-0-0', { Mg: 9.7, S: 12.8 }, null, null],
  ['Chem-Gro Tomato', '4-18-38', { B: 0.2, Cu: 0.05, Fe: 0.4, Mn: 0.2, Mo: 0.01, Zn: 0.05, Cl: 1, Na: 0.2 }, 12.5, null],
  ["Jack's 20-20-20", '20-20-20', { Mg: 0.05, B: 0.0068, Cu: 0.0036, Fe: 0.05, Mn: 0.025, Mo: 0.0009, Zn: 0.0025 }, 19.2, 50.5],
  ['Potassium Sulfate', '0-0-50', { S: 17.5 }, null, null],
  ['FloraMicro', '5-0-1', { Ca: 5, B: 0.01, Cu: 0.01, Fe: 0.1, Mn: 0.05, Mo: 0.0008, Zn: 0.015 }, 6, null],
  ['FloraGro', '2-1-6', { Mg: 0.5 }, 12.5, null],
  ['FloraBloom', '0-5-4', { Mg: 1.5, S: 1 }, null, null],
  ['DynaGrow Pro-Tekt', '0-0-3', { Si: 3.6 }, null, null],
];

const WATER_NAMES = ['None', 'Tap Water', 'Feed Water (Other)', 'RO/DI Water'];

function builtIn(name, npk, elements, nh4pct, ureapct, water) {
  const product = { name, npk, ...withElements(elements), builtIn: true };
  if (nh4pct !== null) product.nh4pct = nh4pct;
  if (ureapct !== null) product.ureapct = ureapct;
  if (water) product.water = true;
  return Object.freeze(product);
}

/** The 20 built-in products: four water placeholders, then sixteen fertilizers. */
export const BUILT_IN_PRODUCTS = Object.freeze([
  ...WATER_NAMES.map((name) => builtIn(name, '0-0-0', {}, null, null, true)),
  ...BUILT_IN_ROWS.map(([name, npk, elements, nh4, urea]) => builtIn(name, npk, elements, nh4, urea, false)),
]);

/** The built-ins that are fertilizers (no water placeholders). */
export const BUILT_IN_FERTILIZERS = Object.freeze(BUILT_IN_PRODUCTS.filter((p) => !p.water));

/** The user's saved products, normalised and sorted by name; a failed read throws. */
export async function fetchUserProducts(uid) {
  const snap = await getDocs(query(collection(db, 'users', uid, 'fertilizers'), orderBy('name')));
  return snap.docs.map((d) => normalizeProduct(d.data(), d.id)).sort((a, b) => compareNames(a.name, b.name));
}

/** As fetchUserProducts, but a failed read gives no products: the feeding tools carry on. */
export async function loadUserProducts(uid) {
  try {
    return await fetchUserProducts(uid);
  } catch (err) {
    console.warn('Saved fertilizers could not be read', err);
    return [];
  }
}

/** Serve the seed catalog through the store, as if it had been saved. */
export function registerCatalogSeeds() {
  registerSeeds(CATALOG, SEED_CATALOG);
}

registerCatalogSeeds();
