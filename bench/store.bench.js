// How the document store scales with the number of stored documents: a filtered, ordered
// query, and one save that wakes a page's worth of listeners. Run: node bench/store.bench.js
// Prints milliseconds per operation; it never fails on a time.

import { MemoryStorage } from '../tests/web/support/memory-storage.js';
import {
  useStorage, db, doc, collection, query, where, orderBy, limit, getDocs, setDoc, onSnapshot,
} from '../web/assets/lib/store.js';

const settle = () => new Promise((resolve) => setImmediate(resolve));

function fill(count) {
  const storage = new MemoryStorage();
  useStorage(storage);
  for (let i = 0; i < count; i++) {
    // Half the documents in the queried collection, half elsewhere: every query scans all keys.
    const path = i % 2 ? `users/plenk/recipes/r${i}` : `users/plenk/spaces/s/tools/t${i}`;
    storage.setItem('plenk:doc:' + path, JSON.stringify({ n: i % 50, name: 'Recipe ' + i, at: { __ts: 1.7e12 + i }, tags: ['a', 'b'] }));
  }
}

async function timeIt(runs, body) {
  const start = process.hrtime.bigint();
  for (let i = 0; i < runs; i++) await body();
  return Number(process.hrtime.bigint() - start) / 1e6 / runs;
}

const recipes = () => collection(db, 'users/plenk/recipes');
console.log('documents  query ms  save+20 listeners ms');
for (const count of [100, 500, 2000]) {
  fill(count);
  const q = query(recipes(), where('n', '>=', 10), orderBy('at', 'desc'), limit(20));
  const queryMs = await timeIt(50, () => getDocs(q));

  const stops = [];
  for (let i = 0; i < 20; i++) stops.push(onSnapshot(q, () => {}));
  await settle();
  const saveMs = await timeIt(20, async () => {
    await setDoc(doc(db, 'users/plenk/recipes/r1'), { n: 1 }, { merge: true });
    await settle();
  });
  stops.forEach((stop) => stop());
  console.log(`${String(count).padStart(9)}  ${queryMs.toFixed(2).padStart(8)}  ${saveMs.toFixed(2).padStart(20)}`);
}
useStorage(null);
