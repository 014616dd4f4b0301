// Converting the saved work when the unit system changes. Each part (site setups, tool
// documents and lighting recipes, target recipes, the grow settings, the older single-tool
// settings) runs on its own: a failing part, or a failing document within it, stops nothing
// else, and the answer names the parts that failed.
import { collection, db, doc, getDoc, getDocs, serverTimestamp, setDoc } from '../../lib/store.js';
import {
  LIGHTING_RECIPE_FIELDS, OLDER_SETTINGS_FIELDS, markedDocChanges, olderSettingsChanges,
  recipeChanges, siteChanges, toolDocChanges, convertSetup, SETUP_VOLUMES,
} from './convert-work.js';

/** Only the volume fields of a converted setup, so the rest of the document is not rewritten. */
function setupVolumes(setup) {
  const out = {};
  for (const field of [...SETUP_VOLUMES, 'tanks']) if (setup[field] !== undefined) out[field] = setup[field];
  return out;
}

const merge = (ref, changes) => setDoc(ref, { ...changes, updatedAt: serverTimestamp() }, { merge: true });

/** Write every planned change; rejects after all were tried if any of them failed. */
async function writeAll(jobs) {
  const results = await Promise.allSettled(jobs.map((job) => job()));
  const failed = results.find((r) => r.status === 'rejected');
  if (failed) throw failed.reason;
  return jobs.length;
}

async function convertDocs(collectionRef, plan) {
  const snap = await getDocs(collectionRef);
  const jobs = [];
  for (const d of snap.docs) {
    jobs.push(async () => {
      const changes = plan(d.id, d.data());
      if (changes) await merge(d.ref, changes);
    });
  }
  return writeAll(jobs);
}

/** The parts of a switch, by name, each a function that converts its documents. */
export function conversionParts(uid, from, to) {
  const user = (...path) => [db, 'users', uid, ...path];
  return {
    setups: () => convertDocs(collection(...user('spaces')), (id, data) => siteChanges(data, from, to)),
    tools: async () => {
      const sites = await getDocs(collection(...user('spaces')));
      const jobs = sites.docs.map((site) => () =>
        convertDocs(collection(...user('spaces', site.id, 'tools')), (key, data) => toolDocChanges(key, data, from, to)));
      jobs.push(() => convertDocs(collection(...user('lightingRecipes')),
        (id, data) => markedDocChanges(data, LIGHTING_RECIPE_FIELDS, from, to)));
      return writeAll(jobs);
    },
    recipes: () => convertDocs(collection(...user('recipes')), (id, data) => recipeChanges(data, from, to)),
    grow: async () => {
      const ref = doc(...user('settings', 'grow'));
      const snap = await getDoc(ref);
      const converted = snap.exists() ? convertSetup(snap.data(), from, to) : null;
      if (converted) await merge(ref, setupVolumes(converted));
    },
    olderSettings: () => writeAll(Object.keys(OLDER_SETTINGS_FIELDS).map((name) => async () => {
      const ref = doc(...user('settings', name));
      const snap = await getDoc(ref);
      const changes = snap.exists() ? olderSettingsChanges(name, snap.data(), from, to) : null;
      if (changes) await merge(ref, changes);
    })),
  };
}

/**
 * Convert all saved work of `uid` from one system to the other, every part at once.
 * @returns {Promise<{failed: string[]}>} the names of the parts that did not finish
 */
export async function convertSavedWork(uid, from, to) {
  const parts = Object.entries(conversionParts(uid, from, to));
  const results = await Promise.allSettled(parts.map(([, run]) => Promise.resolve().then(run)));
  const failed = [];
  results.forEach((result, i) => {
    if (result.status === 'rejected') {
      failed.push(parts[i][0]);
      console.warn(`Converting ${parts[i][0]} failed`, result.reason);
    }
  });
  return { failed };
}
