// How much work is saved on this device, in a sentence: the number of stored documents and
// the characters they take (key plus value), the measure local storage itself counts in.
import { DOC_PREFIX } from '../../lib/store.js';

const KB = 1024;
const MB = 1024 * 1024;

/** "under 1 KB", whole KB below 1 MB, else MB with one decimal. */
export function formatSize(chars) {
  if (chars < KB) return 'under 1 KB';
  if (chars < MB) return `${Math.round(chars / KB)} KB`;
  return `${(chars / MB).toFixed(1)} MB`;
}

/** The count and size of the saved documents among `entries` ([key, value] pairs). */
export function measureDocuments(entries) {
  let count = 0;
  let chars = 0;
  for (const [key, value] of entries) {
    if (!key.startsWith(DOC_PREFIX)) continue;
    count += 1;
    chars += key.length + value.length;
  }
  return { count, chars };
}

/** The sentence shown under "On this device". */
export function storageSummary(entries) {
  const { count, chars } = measureDocuments(entries);
  if (count === 0) return 'Nothing saved yet. What you save stays here, not online.';
  return `${count}${count === 1 ? ' saved item' : ' saved items'}, ${formatSize(chars)}. It stays here, not online.`;
}
