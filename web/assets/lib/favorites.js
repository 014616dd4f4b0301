// The user's favorite tools: the starred ids in "plenk:favorites" and the names the home page
// last saw for them in "plenk:favnames". Storage is passed in so Node can test these rules.
import { TOOL_PAGES, isKnownPage } from './pages.js';

export const FAVORITES_KEY = 'plenk:favorites';
export const FAVNAMES_KEY = 'plenk:favnames';
export const FAVORITES_EVENT = 'plenk:favorites';

function readJson(storage, key) {
  try {
    const raw = storage.getItem(key);
    return raw == null ? null : JSON.parse(raw);
  } catch {
    return null;
  }
}

function writeJson(storage, key, value) {
  try {
    storage.setItem(key, JSON.stringify(value));
    return true;
  } catch {
    return false;
  }
}

/** Starred tool ids in the order they were starred; anything unreadable counts as none. */
export function readFavorites(storage) {
  const list = readJson(storage, FAVORITES_KEY);
  if (!Array.isArray(list)) return [];
  const seen = new Set();
  return list.filter((id) => typeof id === 'string' && !seen.has(id) && seen.add(id));
}

/** Tool id → display name; anything unreadable counts as empty. */
export function readFavoriteNames(storage) {
  const map = readJson(storage, FAVNAMES_KEY);
  if (!map || typeof map !== 'object' || Array.isArray(map)) return {};
  const out = {};
  for (const [id, name] of Object.entries(map)) if (typeof name === 'string') out[id] = name;
  return out;
}

export function saveFavorites(storage, ids) {
  return writeJson(storage, FAVORITES_KEY, ids);
}

export function saveFavoriteNames(storage, names) {
  return writeJson(storage, FAVNAMES_KEY, names);
}

/** Unstar a starred id, or star it at the end of the list. Returns a new list. */
export function toggleFavorite(ids, id) {
  return ids.includes(id) ? ids.filter((x) => x !== id) : [...ids, id];
}

/**
 * Items of the navigation's favorites menu: one per starred id, in starring order, that has a
 * stored name and a tool page the program can serve.
 * @returns {{id: string, name: string, href: string, active: boolean}[]}
 */
export function favoriteMenuItems(ids, names, currentFile) {
  const items = [];
  for (const id of ids) {
    const name = names[id];
    const href = Object.hasOwn(TOOL_PAGES, id) ? TOOL_PAGES[id] : null;
    if (!name || !href || !isKnownPage(href)) continue;
    items.push({ id, name, href, active: href === currentFile });
  }
  return items;
}
