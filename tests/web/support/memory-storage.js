// A Map-backed stand-in for the web view's local storage. With `quotaBytes` it refuses, like a
// browser, any write that would take the total (two bytes per UTF-16 code unit of keys and
// values) over the quota, leaving the entry as it was. `failReads` makes every read throw,
// as a storage disabled by the engine does.

export class MemoryStorage {
  #entries = new Map();
  #keys = null; // key order for key(i), rebuilt after a change

  constructor({ quotaBytes = Infinity, entries = {} } = {}) {
    this.quotaBytes = quotaBytes;
    this.failReads = false;
    for (const [key, value] of Object.entries(entries)) this.#entries.set(key, String(value));
  }

  get length() {
    this.#checkRead();
    return this.#entries.size;
  }

  key(index) {
    this.#checkRead();
    this.#keys ??= [...this.#entries.keys()];
    return index >= 0 && index < this.#keys.length ? this.#keys[index] : null;
  }

  getItem(key) {
    this.#checkRead();
    const value = this.#entries.get(String(key));
    return value === undefined ? null : value;
  }

  setItem(key, value) {
    key = String(key);
    value = String(value);
    const current = this.#entries.get(key);
    const next = this.usedBytes() - (current === undefined ? 0 : entryBytes(key, current)) + entryBytes(key, value);
    if (next > this.quotaBytes) {
      throw new DOMException(`Setting the value of '${key}' exceeded the quota.`, 'QuotaExceededError');
    }
    if (current === undefined) this.#keys = null;
    this.#entries.set(key, value);
  }

  removeItem(key) {
    if (this.#entries.delete(String(key))) this.#keys = null;
  }

  clear() {
    this.#entries.clear();
    this.#keys = null;
  }

  usedBytes() {
    let total = 0;
    for (const [key, value] of this.#entries) total += entryBytes(key, value);
    return total;
  }

  /** Every entry as a plain object, for exact comparisons in tests. */
  snapshot() {
    return Object.fromEntries([...this.#entries].sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0)));
  }

  #checkRead() {
    if (this.failReads) throw new DOMException('The operation is insecure.', 'SecurityError');
  }
}

function entryBytes(key, value) {
  return 2 * (key.length + value.length);
}
