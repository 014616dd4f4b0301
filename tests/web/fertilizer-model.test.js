import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { MemoryStorage } from './support/memory-storage.js';
import { useStorage, getDocs, getDoc, doc, db, collection, query, orderBy, startAt, endAt, deleteDoc } from '../../web/assets/lib/store.js';
import {
  NUTRIENTS, OTHER_NUTRIENTS, P2O5_TO_P, K2O_TO_K, isValidGrade, totalN, normalizeName, normalizeProduct,
  elementalPercents, ppmFromGramsPerLitre, gramsPerLitreFor, nitrogenForms, createResolver, suggestionKey,
  nitratePct, productPctToShare,
} from '../../web/assets/tools/fertilizers/model.js';
import { SEED_CATALOG, BUILT_IN_PRODUCTS, BUILT_IN_FERTILIZERS, CATALOG, registerCatalogSeeds } from '../../web/assets/tools/fertilizers/products.js';

const close = (actual, expected, eps = 1e-9) =>
  assert.ok(Math.abs(actual - expected) <= eps, `${actual} is not ${expected}`);

describe('nutrients', () => {
  test('N, P, K then the twelve other elements in their fixed order', () => {
    assert.deepEqual(NUTRIENTS, ['N', 'P', 'K', 'Mg', 'Ca', 'S', 'B', 'Cu', 'Fe', 'Mn', 'Mo', 'Zn', 'Si', 'Cl', 'Na']);
    assert.equal(OTHER_NUTRIENTS.length, 12);
  });
});

describe('grades', () => {
  const cases = [
    ['5-12-26', true], ['5.5-0-0', true], ['0-0-0', true], ['13.6-0-46', true],
    ['5 - 12 - 26', false], ['5-12', false], ['5-12-26-1', false], ['-5-12-26', false],
    ['5--12-26', false], ['5.-1-2', false], ['a-b-c', false], ['', false], ['5-12-26 ', false],
  ];
  for (const [grade, ok] of cases) {
    test(`"${grade}" is ${ok ? '' : 'not '}a grade`, () => assert.equal(isValidGrade(grade), ok));
  }
  test('total N is the number before the first hyphen, 0 when unreadable', () => {
    assert.equal(totalN('15.5-0-0'), 15.5);
    assert.equal(totalN('x-1-2'), 0);
    assert.equal(totalN(undefined), 0);
  });
});

describe('oxide to element', () => {
  test('P₂O₅ × 0.4364 and K₂O × 0.8301; N and the others already elemental', () => {
    const pct = elementalPercents({ npk: '5-12-26', Mg: 6.3, S: 8.5 });
    close(pct.N, 5);
    close(pct.P, 12 * 0.4364);
    close(pct.K, 26 * 0.8301);
    assert.equal(pct.Mg, 6.3);
    assert.equal(pct.Na, 0);
    assert.equal(P2O5_TO_P, 0.4364);
    assert.equal(K2O_TO_K, 0.8301);
  });
});

describe('grams per litre and ppm', () => {
  const cases = [
    // product, nutrient, target ppm, grams per litre
    [{ npk: '15.5-0-0', Ca: 19 }, 'Ca', 190, 1],
    [{ npk: '15.5-0-0', Ca: 19 }, 'N', 155, 1],
    [{ npk: '0-0-50' }, 'K', 83.01, 0.2],
    [{ npk: '5-12-26' }, 'P', 52.368, 1],
    [{ npk: '0-0-0', Mg: 10 }, 'Mg', 50, 0.5],
  ];
  for (const [product, nutrient, target, grams] of cases) {
    test(`${target} ppm ${nutrient} from ${product.npk} needs ${grams} g/L`, () => close(gramsPerLitreFor(product, nutrient, target), grams, 1e-9));
  }
  test('a product without the nutrient cannot reach the target', () => {
    assert.equal(gramsPerLitreFor({ npk: '0-0-50' }, 'N', 100), null);
  });
  test('every other nutrient follows in its fixed ratio', () => {
    const ppm = ppmFromGramsPerLitre({ npk: '5-12-26', Mg: 6.3 }, 0.5);
    close(ppm.N, 25);
    close(ppm.P, 12 * 0.4364 * 5);
    close(ppm.Mg, 31.5);
  });
});

describe('nitrogen forms', () => {
  test('ammoniacal and urea are shares of the product N; nitrate is the rest', () => {
    const forms = nitrogenForms({ nh4pct: 19.2, ureapct: 50.5 }, 200);
    close(forms.nh4, 38.4);
    close(forms.urea, 101);
    close(forms.no3, 60.6);
  });
  test('no shares means all nitrate', () => assert.deepEqual(nitrogenForms({}, 100), { nh4: 0, urea: 0, no3: 100 }));
  const nitrate = [
    ['15-0-0', 1, 0, 14],
    ['15-0-0', 10, 10, 0], // forms larger than N never go negative
    ['20-20-20', 3.84, 10.1, 6.1],
  ];
  for (const [npk, nh4, urea, want] of nitrate) {
    test(`nitrate of ${npk} with ${nh4} + ${urea} is ${want}`, () => assert.equal(nitratePct(npk, nh4, urea), want));
  }
  test('ammoniacal 1 of 15 % N is stored as 6.7 % of N', () => assert.equal(productPctToShare(1, '15-0-0'), 6.7));
});

describe('product records on load', () => {
  const densities = [[0.49, undefined], [0.5, 0.5], [1.4, 1.4], [3, 3], [3.01, undefined], ['1.2', 1.2], [null, undefined], ['thick', undefined], [0, undefined]];
  for (const [given, kept] of densities) {
    test(`density ${JSON.stringify(given)} loads as ${kept}`, () => assert.equal(normalizeProduct({ name: 'X', density: given }).density, kept));
  }
  test('name and grade trimmed, missing grade is 0-0-0, elements numeric, shares clamped', () => {
    const p = normalizeProduct({ name: '  Cal Nit ', Mg: 'lots', Ca: '19', nh4pct: 140, ureapct: -3, foliar: true }, 'abc');
    assert.equal(p.name, 'Cal Nit');
    assert.equal(p.npk, '0-0-0');
    assert.equal(p.id, 'abc');
    assert.equal(p.custom, true);
    assert.equal(p.Mg, 0);
    assert.equal(p.Ca, 19);
    assert.equal(p.nh4pct, 100);
    assert.equal(p.ureapct, 0);
    assert.equal(p.foliar, true);
  });
  test('absent or non-numeric shares stay absent', () => {
    const p = normalizeProduct({ name: 'A', npk: ' 5-0-0 ', nh4pct: 'n/a' });
    assert.equal(p.npk, '5-0-0');
    assert.ok(!('nh4pct' in p));
    assert.ok(!('ureapct' in p));
    assert.ok(!('id' in p));
  });
});

describe('name normalisation', () => {
  const cases = [
    ["Jack's 15-5-15 Ca-Mg", 'jacks 15 5 15 ca mg'],
    ['Jack’s Cal Nit Part B "Boost"', 'jacks cal nit part b boost'],
    ['Potassium Sulfate (K2SO4) 99.3%', 'potassium sulfate k2so4 993'],
    ['CalMag (Athena)', 'calmag athena'],
    ['  Dr. Earth!!  ', 'dr earth'],
    ['SUPERthrive Pro-Tekt', 'superthrive pro tekt'],
  ];
  for (const [name, key] of cases) test(`${name} → ${key}`, () => assert.equal(normalizeName(name), key));
  test('every seed catalog key is its name normalised', () => {
    for (const [id, entry] of Object.entries(SEED_CATALOG)) {
      assert.equal(entry.key, id);
      assert.equal(normalizeName(entry.name), id);
    }
  });
});

describe('built-in data', () => {
  test('25 seed entries and 20 built-ins, the first four water', () => {
    assert.equal(Object.keys(SEED_CATALOG).length, 25);
    assert.equal(BUILT_IN_PRODUCTS.length, 20);
    assert.deepEqual(BUILT_IN_PRODUCTS.slice(0, 4).map((p) => [p.name, p.water]), [
      ['None', true], ['Tap Water', true], ['Feed Water (Other)', true], ['RO/DI Water', true]]);
    assert.equal(BUILT_IN_FERTILIZERS.length, 16);
  });
  test('a few rows exactly as the label tables give them', () => {
    const jacks = BUILT_IN_PRODUCTS.find((p) => p.name === "Jack's 20-20-20");
    assert.deepEqual([jacks.npk, jacks.nh4pct, jacks.ureapct, jacks.Mg, jacks.Mo], ['20-20-20', 19.2, 50.5, 0.05, 0.0009]);
    const epsom = BUILT_IN_PRODUCTS.find((p) => p.name === 'Magnesium Sulfate');
    assert.ok(!('nh4pct' in epsom));
    assert.equal(SEED_CATALOG['jacks part a'].uses, 4);
    assert.equal(SEED_CATALOG['floramicro'].Mo, 0.0008);
    assert.equal(SEED_CATALOG['urea'].npk, '46-0-0');
  });
});

describe('seed catalog in the store', () => {
  test('served as documents, key-range queries work, a delete hides one', async () => {
    useStorage(new MemoryStorage());
    registerCatalogSeeds();
    const all = await getDocs(collection(db, CATALOG));
    assert.equal(all.size, 25);
    const jack = await getDocs(query(collection(db, CATALOG), orderBy('key'), startAt('jack'), endAt('jack\uf8ff')));
    assert.deepEqual(jack.docs.map((d) => d.id), ['jacks 15 5 15 ca mg', 'jacks 20 20 20', 'jacks cal nit part b', 'jacks cal nit part b boost', 'jacks part a']);
    await deleteDoc(doc(db, CATALOG, 'urea'));
    assert.equal((await getDoc(doc(db, CATALOG, 'urea'))).exists(), false);
    useStorage(null);
  });
});

describe('resolving products', () => {
  const builtIns = [{ name: 'Calcium Nitrate', npk: '15.5-0-0' }, { name: 'Urea', npk: '46-0-0' }];
  const mine = [{ name: 'Calcium Nitrate', npk: '15-0-0', custom: true }];
  test('the user product with a built-in name wins; built-ins fill in; unknown is null', () => {
    const r = createResolver(mine, builtIns);
    assert.equal(r.resolve('Calcium Nitrate').npk, '15-0-0');
    assert.equal(r.resolve('Urea').npk, '46-0-0');
    assert.equal(r.resolve('Nothing'), null);
  });
  test('suggestions are found only by their NUL-prefixed key, never by a name', () => {
    const r = createResolver(mine, builtIns);
    const key = r.addSuggestion({ name: 'Mono Potassium Phosphate', npk: '0-52-34' });
    assert.equal(key, suggestionKey('Mono Potassium Phosphate'));
    assert.equal(key, '\u0000mono potassium phosphate');
    assert.equal(r.resolve(key).npk, '0-52-34');
    assert.equal(r.resolve('Mono Potassium Phosphate'), null);
    assert.equal(r.resolve('mono potassium phosphate'), null);
  });
});

describe('loading the user products', () => {
  test('normalised and sorted by name', async () => {
    const { setDoc } = await import('../../web/assets/lib/store.js');
    const { loadUserProducts } = await import('../../web/assets/tools/fertilizers/products.js');
    useStorage(new MemoryStorage());
    await setDoc(doc(db, 'users', 'plenk', 'fertilizers', 'b'), { name: ' zinc ', npk: '', density: 9 });
    await setDoc(doc(db, 'users', 'plenk', 'fertilizers', 'a'), { name: 'Boron', npk: '0-0-0', B: '17.5' });
    const list = await loadUserProducts('plenk');
    assert.deepEqual(list.map((p) => [p.id, p.name, p.npk, p.B, p.density]), [['a', 'Boron', '0-0-0', 17.5, undefined], ['b', 'zinc', '0-0-0', 0, undefined]]);
    useStorage(null);
  });
});
