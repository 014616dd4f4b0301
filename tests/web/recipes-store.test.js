import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { useSiteStore, put, read } from './support/site-store.js';
import { db, getDocs, collection } from '../../web/assets/lib/store.js';
import { forgetLoadedSites, ACTIVE_SITE_KEY } from '../../web/assets/lib/sites.js';
import {
  openActiveRecipe, listRecipes, addRecipe, updateRecipe, deleteRecipe, linkSite, effectiveSetup, ACTIVE_WATERTEST_KEY,
} from '../../web/assets/tools/recipes/recipe-store.js';
import { normalizeSetup } from '../../web/assets/tools/recipes/setup.js';
import { changedFields, targetsOf } from '../../web/assets/tools/recipes/model.js';

const UID = 'plenk';
const current = useSiteStore({ normaliser: normalizeSetup });

const count = async (path) => (await getDocs(collection(db, path))).size;
const ts = (ms) => ({ __ts: ms });

/** A site as the picker makes it, made active. */
async function site(id, fields = {}) {
  await put(`users/${UID}/spaces/${id}`, { name: id, setup: normalizeSetup(undefined), calc: null, createdAt: ts(1000), ...fields });
  current.storage.setItem(ACTIVE_SITE_KEY, id);
}

describe('opening the active recipe', () => {
  test('a fresh store gets "Default Site" and "My recipe" with zero targets, default tanks and RO water, linked', async () => {
    const opened = await openActiveRecipe(UID);
    assert.equal(opened.site.name, 'Default Site');
    assert.equal(opened.units, 'imperial');
    assert.equal(opened.recipe.name, 'My recipe');
    assert.equal(opened.recipe.targetN, 0);
    assert.deepEqual(opened.recipe.setupSnap, {
      systemType: 'reservoir', reservoirVolume: 50, batchTankVolume: 200,
      tanks: [{ name: 'Tank A', ratio: 100, batch: 5, acid: false }, { name: 'Tank B', ratio: 100, batch: 5, acid: false }],
    });
    assert.deepEqual(opened.recipe.sourceWater, { type: 'ro', tested: false, ppm: {}, readings: {}, testId: null, testName: '' });
    assert.equal(opened.recipe.substrate, 'hydro_inert');
    assert.equal(opened.recipe.units, 'imperial');
    const stored = await read(`users/${UID}/spaces/${opened.site.id}`);
    assert.deepEqual(stored.calc, { recipeId: opened.recipe.id, name: 'My recipe' });
    assert.equal(await count(`users/${UID}/recipes`), 1);
  });

  test('opening twice at once makes one recipe', async () => {
    const [a, b] = await Promise.all([openActiveRecipe(UID), openActiveRecipe(UID)]);
    assert.equal(a.recipe.id, b.recipe.id);
    assert.equal(await count(`users/${UID}/recipes`), 1);
  });

  test('a link to a deleted recipe opens the newest of three and is rewritten', async () => {
    await site('s1', { calc: { recipeId: 'gone', name: 'Gone' } });
    const ids = [];
    for (const name of ['Old', 'Middle', 'Newest']) ids.push(await addRecipe(UID, { name, targetN: 100 }));
    const opened = await openActiveRecipe(UID);
    assert.equal(opened.recipe.name, 'Newest');
    assert.deepEqual((await read(`users/${UID}/spaces/s1`)).calc, { recipeId: ids[2], name: 'Newest' });
    assert.equal(await count(`users/${UID}/recipes`), 3);
  });

  test('a link whose name is out of date is rewritten; a good link is left alone', async () => {
    await site('s1');
    const id = await addRecipe(UID, { name: 'Bloom' });
    await linkSite(UID, 's1', id, 'Old name');
    await openActiveRecipe(UID);
    assert.deepEqual((await read(`users/${UID}/spaces/s1`)).calc, { recipeId: id, name: 'Bloom' });
  });

  test('older calculator state in the link becomes a recipe of its own', async () => {
    await site('s1', {
      calc: { rows: [{ fertName: 'Cal-Mag', grams: 3 }], targetN: 120, updatedAt: ts(5) },
      setup: normalizeSetup({ systemType: 'injector', substrate: 'coco', tanks: [{ name: 'Acid', ratio: 200, acid: true }] }),
    });
    await addRecipe(UID, { name: 'Existing' });
    const opened = await openActiveRecipe(UID);
    assert.equal(opened.recipe.name, 'Untitled recipe');
    assert.deepEqual(opened.recipe.rows, [{ fertName: 'Cal-Mag', grams: 3 }]);
    assert.equal(opened.recipe.targetN, 120);
    assert.equal(opened.recipe.substrate, 'coco');
    assert.equal(opened.recipe.setupSnap.systemType, 'injector');
    assert.deepEqual((await read(`users/${UID}/spaces/s1`)).calc, { recipeId: opened.recipe.id, name: 'Untitled recipe' });
  });

  test('an older recipe without tanks, units, water or medium gets them from the site', async () => {
    await put(`users/${UID}/watertests/t1`, { name: 'First', ppm: { Ca: 10 }, createdAt: ts(10) });
    await put(`users/${UID}/watertests/t2`, { name: 'Picked', ppm: { Ca: 55 }, readings: { pH: 7.4 }, createdAt: ts(20) });
    current.storage.setItem(ACTIVE_WATERTEST_KEY, 't2');
    await site('s1', {
      setup: normalizeSetup({ systemType: 'batch', substrate: 'soilless', sourceWater: { type: 'well', tested: true, ppm: { Ca: 1 } } }),
    });
    const id = await addRecipe(UID, { name: 'Old', targetN: 90, setupSnap: { tanks: [] } });
    await linkSite(UID, 's1', id, 'Old');
    const opened = await openActiveRecipe(UID);
    const stored = await read(`users/${UID}/recipes/${id}`);
    assert.equal(stored.setupSnap.systemType, 'batch');
    assert.equal(stored.units, 'imperial');
    assert.equal(stored.substrate, 'soilless');
    assert.equal(stored.sourceWater.testId, 't2');
    assert.equal(stored.sourceWater.testName, 'Picked');
    assert.equal(stored.targetN, 90, 'targets untouched');
    assert.equal(opened.setup.sourceWater.ppm.Ca, 55, 'the saved test supplies the values');
    assert.deepEqual(opened.water, { testId: 't2', testName: 'Picked' });
  });

  test('an imperial recipe opens in metric with a 189.27 L reservoir; the stored snapshot is unchanged', async () => {
    await put(`users/${UID}`, { units: 'metric' });
    await site('s1');
    const id = await addRecipe(UID, {
      name: 'Imperial', units: 'imperial', substrate: 'coco', sourceWater: { type: 'ro', tested: false },
      setupSnap: { systemType: 'reservoir', reservoirVolume: 50, batchTankVolume: 200, tanks: [{ name: 'A', ratio: 100, batch: 5, acid: false }] },
    });
    await linkSite(UID, 's1', id, 'Imperial');
    const opened = await openActiveRecipe(UID);
    assert.equal(opened.units, 'metric');
    assert.equal(opened.setup.reservoirVolume, 189.27);
    assert.equal(opened.setup.tanks[0].batch, 18.93);
    assert.equal(opened.setup.substrate, 'coco');
    const stored = await read(`users/${UID}/recipes/${id}`);
    assert.equal(stored.setupSnap.reservoirVolume, 50);
    assert.equal(stored.units, 'imperial');
  });

  test('two sites keep their own open recipe', async () => {
    await site('s1');
    await site('s2', { createdAt: ts(2000) });
    const a = await addRecipe(UID, { name: 'Greenhouse' });
    const b = await addRecipe(UID, { name: 'Flower room' });
    await linkSite(UID, 's1', a, 'Greenhouse');
    await linkSite(UID, 's2', b, 'Flower room');
    current.storage.setItem(ACTIVE_SITE_KEY, 's1');
    assert.equal((await openActiveRecipe(UID)).recipe.name, 'Greenhouse');
    forgetLoadedSites();
    current.storage.setItem(ACTIVE_SITE_KEY, 's2');
    assert.equal((await openActiveRecipe(UID)).recipe.name, 'Flower room');
  });
});

describe('effective setup', () => {
  test('a tested water whose test was deleted keeps its own copy and test name', () => {
    const recipe = {
      units: 'imperial', substrate: 'coco', setupSnap: { tanks: [{}] },
      sourceWater: { type: 'tap', tested: true, ppm: { Ca: 33 }, readings: {}, testId: 'gone', testName: 'Spring' },
    };
    const { setup, water } = effectiveSetup(recipe, 'imperial', []);
    assert.equal(setup.sourceWater.ppm.Ca, 33);
    assert.deepEqual(water, { testId: null, testName: 'Spring' });
  });
});

describe('writing recipes', () => {
  test('changing only the ammonium share writes only it and updatedAt', async () => {
    const id = await addRecipe(UID, { name: 'A', targetN: 150, targetMicros: { Ca: 100 }, crop: 'tomato', cropStage: 'transplant' });
    const path = `plenk:doc:users/${UID}/recipes/${id}`;
    const before = JSON.parse(current.storage.getItem(path));
    const loaded = targetsOf(before);
    const changes = changedFields(loaded, { ...loaded, targetNh4Pct: 15 });
    assert.deepEqual(changes, { targetNh4Pct: 15 });
    await updateRecipe(UID, id, changes);
    const after = JSON.parse(current.storage.getItem(path));
    const differing = Object.keys(after).filter((k) => JSON.stringify(after[k]) !== JSON.stringify(before[k])).sort();
    assert.deepEqual(differing, ['targetNh4Pct', 'updatedAt']);
  });

  test('updating a deleted recipe fails with "not-found"', async () => {
    const id = await addRecipe(UID, { name: 'A' });
    await deleteRecipe(UID, id);
    await assert.rejects(updateRecipe(UID, id, { targetN: 1 }), (err) => err.code === 'not-found');
  });

  test('recipes list newest first', async () => {
    for (const name of ['one', 'two', 'three']) await addRecipe(UID, { name });
    assert.deepEqual((await listRecipes(UID)).map((r) => r.name), ['three', 'two', 'one']);
  });
});
