import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import {
  productFromForm, nitrateBox, formFromProduct, formatElement, formatShare, listRow, countText,
  builtInMatches, mergeLibrary, elementLine, renameInRecipe, updatedMessage, MSG_BAD_GRADE, MSG_NO_NAME,
} from '../../web/assets/tools/fertilizers/form.js';
import { BUILT_IN_FERTILIZERS, BUILT_IN_PRODUCTS, SEED_CATALOG } from '../../web/assets/tools/fertilizers/products.js';
import { normalizeName } from '../../web/assets/tools/fertilizers/model.js';

const form = (over = {}) => ({ name: 'Cal Nit', npk: '15-0-0', nh4: '', urea: '', density: '', foliar: false, elements: { Ca: '19' }, ...over });

describe('reading the product form', () => {
  test('ammoniacal 1 with grade 15-0-0 stores nh4pct 6.7 and no urea share', () => {
    const { fields } = productFromForm(form({ nh4: '1' }));
    assert.equal(fields.nh4pct, 6.7);
    assert.ok(!('ureapct' in fields));
    assert.equal(fields.Ca, 19);
    assert.equal(fields.Mg, 0);
    assert.equal(fields.density, null);
    assert.equal(fields.foliar, false);
  });
  test('N forms are not stored when the grade has no N', () => {
    const { fields } = productFromForm(form({ npk: '0-0-50', nh4: '2', urea: '1' }));
    assert.ok(!('nh4pct' in fields) && !('ureapct' in fields));
  });
  const densities = [['0.4', null], ['0.5', 0.5], ['3', 3], ['3.5', null], ['', null]];
  for (const [typed, stored] of densities) {
    test(`density "${typed}" is stored as ${stored}`, () => assert.equal(productFromForm(form({ density: typed })).fields.density, stored));
  }
  const refusals = [
    [{ name: '   ' }, 'name', MSG_NO_NAME],
    [{ npk: '15 - 0 - 0' }, 'grade', MSG_BAD_GRADE],
    [{ npk: '15-0' }, 'grade', MSG_BAD_GRADE],
    [{ npk: '' }, 'grade', MSG_BAD_GRADE],
  ];
  for (const [over, error, message] of refusals) {
    test(`refused: ${JSON.stringify(over)}`, () => assert.deepEqual(productFromForm(form(over)), { error, message }));
  }
  test('5.5-0-0 is accepted and names and grades are trimmed', () => {
    const { fields } = productFromForm(form({ name: '  Nit  ', npk: ' 5.5-0-0 ' }));
    assert.equal(fields.name, 'Nit');
    assert.equal(fields.npk, '5.5-0-0');
  });
  test('the message text for a bad grade', () => {
    assert.equal(MSG_BAD_GRADE, 'N-P-K must look like "5-12-26" (three numbers separated by hyphens).');
  });
});

describe('nitrate (auto) box', () => {
  const cases = [
    ['15-0-0', '1', '', '14'],
    ['15-0-0', '10', '8', '0'],
    ['20-20-20', '3.84', '10.1', '6.1'],
    ['15-0-0', '', '', ''],
    ['0-0-50', '1', '', ''],
    ['bad', '1', '', ''],
  ];
  for (const [npk, nh4, urea, shown] of cases) {
    test(`${npk} with ${nh4 || '-'} / ${urea || '-'} shows "${shown}"`, () => assert.equal(nitrateBox(npk, nh4, urea), shown));
  }
});

describe('editing a stored product', () => {
  test('shares come back as percent of product; density only when positive', () => {
    const values = formFromProduct({ name: 'J', npk: '20-20-20', nh4pct: 19.2, ureapct: 50.5, density: null, Mg: 0.05, foliar: true });
    assert.equal(values.nh4, '3.8');
    assert.equal(values.urea, '10.1');
    assert.equal(values.density, '');
    assert.equal(values.elements.Mg, '0.05');
    assert.equal(values.elements.Na, '0');
    assert.equal(values.foliar, true);
  });
  test('with N 0 the stored share shows as it is; absent shares are empty', () => {
    const values = formFromProduct({ name: 'K', npk: '0-0-50', nh4pct: 12 });
    assert.equal(values.nh4, '12');
    assert.equal(values.urea, '');
  });
});

describe('saved list', () => {
  const cases = [[0, '0'], [5e-10, '0'], [-5e-10, '0'], [0.0009, '0.001'], [0.00049, '0'], [6.3, '6.3'], [0.0375, '0.038'], [12, '12']];
  for (const [value, shown] of cases) test(`element ${value} shows "${shown}"`, () => assert.equal(formatElement(value), shown));
  test('row cells: foliar mark, shares of product, dot for absent', () => {
    const row = listRow({ name: "Jack's 20-20-20", npk: '20-20-20', nh4pct: 19.2, Mg: 0.05, foliar: true });
    assert.equal(row.name, "Jack's 20-20-20 · foliar");
    assert.equal(row.nh4, '3.8%');
    assert.equal(row.urea, '·');
    assert.equal(row.elements.length, 12);
    assert.equal(row.elements[0], '0.05');
    assert.equal(formatShare(0, '15-0-0'), '0%');
  });
  test('count reads "1 product" or "<n> products"', () => {
    assert.deepEqual([0, 1, 2].map(countText), ['0 products', '1 product', '2 products']);
  });
});

describe('library search', () => {
  const catalogFor = (q) => Object.values(SEED_CATALOG).filter((d) => d.key.startsWith(q)).slice(0, 12);
  test('"jack" lists the Jack\'s products by uses, the catalog lending uses to built-ins', () => {
    const q = normalizeName('jack');
    const entries = mergeLibrary(builtInMatches(q, BUILT_IN_FERTILIZERS), catalogFor(q));
    assert.deepEqual(entries.map((e) => [e.name, e.uses, Boolean(e.builtIn), Boolean(e.library)]), [
      ["Jack's Part A", 4, true, false],
      ["Jack's 20-20-20", 3, true, false],
      ["Jack's 15-5-15 Ca-Mg", 2, false, true],
      ['Jack\'s Cal Nit Part B "Boost"', 2, true, false],
      ["Jack's Cal Nit Part B", 1, false, true],
    ]);
  });
  test('"20" matches a word inside a built-in name', () => {
    const names = builtInMatches('20', BUILT_IN_FERTILIZERS).map((e) => e.name);
    assert.deepEqual(names, ["Jack's 20-20-20"]);
  });
  test('water placeholders never match', () => {
    assert.deepEqual(builtInMatches('tap', BUILT_IN_PRODUCTS), []);
    assert.deepEqual(builtInMatches('', BUILT_IN_PRODUCTS), []);
  });
  test('at most 12, ties by name', () => {
    const docs = Array.from({ length: 15 }, (_, i) => ({ key: `x${i}`, name: `X ${String(i).padStart(2, '0')}`, npk: '1-1-1', uses: 1 }));
    const entries = mergeLibrary([], docs);
    assert.equal(entries.length, 12);
    assert.equal(entries[0].name, 'X 00');
  });
  test('element line lists the non-zero elements', () => {
    assert.equal(elementLine(SEED_CATALOG['calmag athena']), 'Mg 1.1 · Ca 2.1 · Fe 0.06');
  });
});

describe('renaming in recipes', () => {
  test('rows and foliar entries with the old name take the new one; others untouched', () => {
    const recipe = { name: 'Veg', rows: [{ fertName: 'Old', g: 1 }, { fertName: 'Other' }], foliar: [{ fertName: 'Old' }] };
    const changes = renameInRecipe(recipe, 'Old', 'New');
    assert.deepEqual(changes, { rows: [{ fertName: 'New', g: 1 }, { fertName: 'Other' }], foliar: [{ fertName: 'New' }] });
    assert.equal(recipe.rows[0].fertName, 'Old'); // the input is left as it was
  });
  test('only rows change when foliar does not mention it; unused recipes give null', () => {
    assert.deepEqual(Object.keys(renameInRecipe({ rows: [{ fertName: 'Old' }], foliar: [{ fertName: 'X' }] }, 'Old', 'New')), ['rows']);
    assert.equal(renameInRecipe({ rows: [{ fertName: 'X' }] }, 'Old', 'New'), null);
    assert.equal(renameInRecipe({}, 'Old', 'New'), null);
  });
  test('update messages', () => {
    assert.equal(updatedMessage('A', 0), 'Updated "A".');
    assert.equal(updatedMessage('A', 1), 'Updated "A". 1 recipe uses the new name.');
    assert.equal(updatedMessage('A', 2), 'Updated "A". 2 recipes use the new name.');
  });
});
