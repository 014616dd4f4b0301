// Which links still lead somewhere when the program runs with no internet.
import { isKnownPage, lastSegment } from './pages.js';

const LEAVE_PREFIXES = ['mailto:', 'tel:', 'blob:', 'data:', 'javascript:'];
const FILE_TYPES = ['.pdf', '.png', '.jpg', '.jpeg', '.webp', '.svg', '.csv', '.json', '.txt'];

/**
 * Decide what to do with a link: "keep" it or "neutralise" it (turn it into plain text).
 * @param {string|null} href  the raw href attribute
 * @param {string} pageUrl    the address of the page holding the link
 */
export function linkAction(href, pageUrl) {
  if (href == null) return 'keep';
  const raw = String(href).trim();
  if (raw === '' || raw.startsWith('#')) return 'keep';
  const lower = raw.toLowerCase();
  if (LEAVE_PREFIXES.some((p) => lower.startsWith(p))) return 'keep';

  let target;
  let page;
  try {
    page = new URL(pageUrl);
    target = new URL(raw, page);
  } catch {
    return 'neutralise';
  }
  if (target.protocol !== page.protocol || target.host !== page.host) return 'neutralise';

  const file = lastSegment(target.pathname);
  if (file.endsWith('.html')) return isKnownPage(file) ? 'keep' : 'neutralise';
  const lowerFile = file.toLowerCase();
  return FILE_TYPES.some((ext) => lowerFile.endsWith(ext)) ? 'keep' : 'neutralise';
}
