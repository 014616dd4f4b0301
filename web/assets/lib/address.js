// Taking a page's initial input values from its address (?ph=6.2&volume=5). Addresses come
// from links people pass around, so each value is checked against the field it is meant for
// and anything that does not fit is left out rather than half-applied.

export const ADDRESS_VALUE_MAX = 120;

// A valid floating-point number as HTML number inputs accept it ("1e3", "-0.5", ".5").
const HTML_NUMBER = /^-?(?:\d+(?:\.\d+)?|\.\d+)(?:[eE][+-]?\d+)?$/;

function limit(text) {
  if (text === null || text === undefined || String(text).trim() === '') return null;
  const n = Number(text);
  return Number.isFinite(n) ? n : null;
}

/**
 * What a field of this description takes from an address value, or null when it takes nothing.
 * @param {{kind: 'select'|'checkbox'|'number'|'text', options?: string[], min?: string, max?: string}} field
 * @param {string} raw
 * @returns {{value: string}|{checked: boolean}|null}
 */
export function addressValueFor(field, raw) {
  if (typeof raw !== 'string' || raw.length > ADDRESS_VALUE_MAX) return null;
  switch (field.kind) {
    case 'select':
      return (field.options || []).includes(raw) ? { value: raw } : null;
    case 'checkbox':
      if (raw === '1') return { checked: true };
      if (raw === '0') return { checked: false };
      return null;
    case 'number': {
      if (!HTML_NUMBER.test(raw)) return null;
      const n = Number(raw);
      if (!Number.isFinite(n)) return null;
      const min = limit(field.min);
      const max = limit(field.max);
      if ((min !== null && n < min) || (max !== null && n > max)) return null;
      return { value: raw };
    }
    default:
      return { value: raw };
  }
}

/** Describe an element the way addressValueFor reads it. */
export function fieldOf(el) {
  if (el.localName === 'select') return { kind: 'select', options: Array.from(el.options, (o) => o.value) };
  if (el.localName === 'input' && el.type === 'checkbox') return { kind: 'checkbox' };
  if (el.localName === 'input' && (el.type === 'number' || el.type === 'range')) {
    return { kind: 'number', min: el.getAttribute('min'), max: el.getAttribute('max') };
  }
  return { kind: 'text' };
}

/**
 * Fill the listed inputs from the page address.
 * @param {string[]} ids
 * @param {{search?: string, doc?: Document}} [where]
 * @returns {string[]} the ids that took a value, so the page can recompute from them
 */
export function restoreFromAddress(ids, { search = location.search, doc = document } = {}) {
  const params = new URLSearchParams(search);
  const took = [];
  for (const id of ids) {
    if (!params.has(id)) continue;
    const el = doc.getElementById(id);
    if (!el) continue;
    const accepted = addressValueFor(fieldOf(el), params.get(id));
    if (!accepted) continue;
    if ('checked' in accepted) el.checked = accepted.checked;
    else el.value = accepted.value;
    took.push(id);
  }
  return took;
}
