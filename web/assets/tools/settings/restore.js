// Replacing every entry on this device by a backup's, all or nothing. The store's putEntries
// already undoes its own steps when the storage refuses one; this checks afterwards that the
// device really holds what it held before, and puts back whatever still differs.
import { putEntries } from '../../lib/store.js';
import { readAllEntries, restorePlan } from './backup.js';

export const RESTORE_FAILED = "The restore didn't finish. Try again.";

/**
 * Make `storage` hold exactly `wanted` ([key, text] pairs).
 * @param {Array<[string, string]>} wanted
 * @param {{storage: Storage, put?: (changes: Array<[string, string|null]>) => void}} options
 *   `put` applies a list of changes as one (the store's putEntries by default).
 * @returns {{ok: true} | {ok: false, intact: boolean}} intact: the device holds exactly what it
 *   held before the attempt.
 */
export function restoreEntries(wanted, { storage, put = putEntries }) {
  const before = readAllEntries(storage);
  try {
    put(restorePlan(before, wanted));
    return { ok: true };
  } catch {
    return { ok: false, intact: putBack(storage, before, put) };
  }
}

function putBack(storage, before, put) {
  for (let attempt = 0; attempt < 2; attempt++) {
    let left;
    try {
      left = restorePlan(readAllEntries(storage), before);
    } catch {
      return false;
    }
    if (left.length === 0) return true;
    try {
      put(left);
    } catch {
      // try once more from what is there now
    }
  }
  try {
    return restorePlan(readAllEntries(storage), before).length === 0;
  } catch {
    return false;
  }
}
