// A fresh in-memory store for each test of the sites and everything built on them, with a
// clock that ticks one second per call so creation order is always visible.
import { beforeEach, afterEach } from 'node:test';
import { MemoryStorage } from './memory-storage.js';
import { useStorage, db, doc, setDoc, getDoc } from '../../../web/assets/lib/store.js';
import { forgetLoadedSites, setSetupNormaliser } from '../../../web/assets/lib/sites.js';

/** Install the per-test store; `normaliser` is the setup normaliser a page would register.
 * Returns a live view of the current storage. */
export function useSiteStore({ normaliser = null } = {}) {
  const current = { storage: null };
  const realNow = Date.now;
  beforeEach(() => {
    current.storage = new MemoryStorage();
    useStorage(current.storage);
    forgetLoadedSites();
    if (normaliser) setSetupNormaliser(normaliser);
    let clock = 1_700_000_000_000;
    Date.now = () => (clock += 1000);
  });
  afterEach(() => {
    Date.now = realNow;
    useStorage(null);
    setSetupNormaliser(null);
  });
  return current;
}

export const put = (path, data) => setDoc(doc(db, path), data);
export const read = async (path) => (await getDoc(doc(db, path))).data();
