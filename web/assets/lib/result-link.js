// "Copy link to this result": a page address that carries a tool's inputs, and the state
// parameter `s` for state that does not fit in single fields (lists, layouts).
//
// `s` is JSON text as UTF-8 in URL-safe Base64 ("+" → "-", "/" → "_", no "=" padding). Links are
// typed, pasted and cut short by mail programs, so decoding never throws: anything that is not
// exactly such text comes back as null.

export const STATE_PARAM = 's';
export const STATE_MAX_CHARS = 1800;
export const MESSAGE_MS = 1800;
export const COPIED = 'Link copied';
export const IN_ADDRESS_BAR = 'Link is in the address bar';

const BASE64URL = /^[A-Za-z0-9_-]*$/;
const CHUNK = 0x8000; // bytes per String.fromCharCode call, well under engines' argument limits

function bytesToBase64Url(bytes) {
  let binary = '';
  for (let i = 0; i < bytes.length; i += CHUNK) {
    binary += String.fromCharCode.apply(null, bytes.subarray(i, i + CHUNK));
  }
  return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

function base64UrlToBytes(text) {
  // Unpadded Base64 never leaves a single character in its last group.
  if (!BASE64URL.test(text) || text.length % 4 === 1) return null;
  const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

/** Any JSON value as `s` text; "" when the value cannot be written as JSON (cycles, BigInt,
 * undefined at the top). */
export function encodeState(value) {
  try {
    const json = JSON.stringify(value);
    if (typeof json !== 'string') return '';
    return bytesToBase64Url(new TextEncoder().encode(json));
  } catch {
    return '';
  }
}

/**
 * Read `s` text back as whatever JSON value it holds; null for text longer than `maxChars`,
 * not URL-safe Base64, not valid UTF-8 or not JSON. (A JSON null also reads as null.)
 */
export function decodeStateValue(text, maxChars = STATE_MAX_CHARS) {
  if (typeof text !== 'string' || text.length === 0 || text.length > maxChars) return null;
  try {
    const bytes = base64UrlToBytes(text);
    if (!bytes) return null;
    const json = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true }).decode(bytes);
    return JSON.parse(json);
  } catch {
    return null;
  }
}

/** The state a tool reads from `s`: only an object (not a list, not a plain value), else null. */
export function decodeState(text) {
  const value = decodeStateValue(text);
  return value !== null && typeof value === 'object' && !Array.isArray(value) ? value : null;
}

// ---------------------------------------------------------------------------------------------
// The address of a result

/**
 * The result's address: `pageHref` without query and fragment, then one parameter per pair
 * whose value is not empty, in order.
 * @param {string} pageHref
 * @param {Array<[string, unknown]>} pairs
 */
export function resultAddress(pageHref, pairs) {
  const url = new URL(pageHref);
  url.hash = '';
  url.search = '';
  const params = new URLSearchParams();
  for (const [name, value] of pairs) {
    if (value === undefined || value === null) continue;
    const text = String(value);
    if (text !== '') params.append(name, text);
  }
  const query = params.toString();
  return url.href + (query ? '?' + query : '');
}

/** The link offered for a result: its address, or with a slug the short form /s/<slug>. */
export function offeredLink(address, slug) {
  if (!slug) return address;
  const url = new URL(address);
  url.pathname = '/s/' + slug;
  return url.href;
}

// ---------------------------------------------------------------------------------------------
// In the page

/** Whether the tool shows the field. A closed studio drawer hides its cards only for the
 * moment, so inside a studio panel only the tool's own hiding counts. */
function isShown(el) {
  for (let node = el; node && node.nodeType === 1; node = node.parentElement) {
    if (node.classList.contains('studio-panel')) return true;
    if (node.hidden || getComputedStyle(node).display === 'none') return false;
  }
  return true;
}

/** The name/value pairs of the listed fields as a link carries them. */
export function fieldPairs(ids, { alwaysInclude = [], doc = document } = {}) {
  const pairs = [];
  for (const id of ids) {
    const el = doc.getElementById(id);
    if (!el) continue;
    if (!alwaysInclude.includes(id) && !isShown(el)) continue;
    if (el.type === 'checkbox') pairs.push([id, el.checked ? '1' : '0']);
    else pairs.push([id, el.value]);
  }
  return pairs;
}

const flashes = new WeakMap(); // button → { label, timer } while a message shows

/** Show `text` on the button in place of its label for a moment, disabled meanwhile. */
function flash(button, text) {
  const shown = flashes.get(button);
  if (shown) clearTimeout(shown.timer);
  const label = shown ? shown.label : button.textContent;
  button.textContent = text;
  button.disabled = true;
  const timer = setTimeout(() => {
    flashes.delete(button);
    button.textContent = label;
    button.disabled = false;
  }, MESSAGE_MS);
  flashes.set(button, { label, timer });
}

async function offer(link, { title, headline }) {
  if (typeof navigator.share === 'function') {
    try {
      await navigator.share({ title, text: headline || undefined, url: link });
      return null;
    } catch (err) {
      if (err && err.name === 'AbortError') return null; // the user closed the share sheet
      return IN_ADDRESS_BAR;
    }
  }
  try {
    if (!navigator.clipboard || typeof navigator.clipboard.writeText !== 'function') return IN_ADDRESS_BAR;
    await navigator.clipboard.writeText(link);
    return COPIED;
  } catch {
    return IN_ADDRESS_BAR;
  }
}

/**
 * Wire a "Copy link to this result" button.
 * @param {string} buttonId
 * @param {string[]} fieldIds   inputs carried by the link
 * @param {object} [options]
 * @param {string} [options.slug]            short path /s/<slug> for the offered link
 * @param {string[]} [options.alwaysInclude] fields carried even while hidden
 * @param {() => Array<[string, unknown]>} [options.extra] more pairs (u, s, …)
 * @param {string|(() => string)} [options.headline] text offered with the link
 * @param {() => string|null|undefined} [options.precheck] a message instead of a link
 * @param {string} [options.title]           default: the page title
 * @returns {{address: () => string}|null}
 */
export function wireResultLink(buttonId, fieldIds, options = {}) {
  const button = document.getElementById(buttonId);
  if (!button) return null;
  const address = () => resultAddress(location.href, [
    ...fieldPairs(fieldIds, { alwaysInclude: options.alwaysInclude || [] }),
    ...(options.extra ? options.extra() || [] : []),
  ]);
  button.addEventListener('click', async () => {
    if (button.disabled) return;
    const problem = options.precheck ? options.precheck() : null;
    if (problem) {
      flash(button, problem);
      return;
    }
    let message;
    try {
      const href = address();
      history.replaceState(history.state, '', href);
      const headline = typeof options.headline === 'function' ? options.headline() : options.headline;
      message = await offer(offeredLink(href, options.slug), { title: options.title || document.title, headline });
    } catch {
      message = IN_ADDRESS_BAR;
    }
    if (message) flash(button, message);
  });
  return { address };
}
