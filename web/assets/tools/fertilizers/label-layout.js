// Turns the positioned text items of one PDF page into reading lines: top to bottom, left to
// right, split into segments where a wide gap separates columns. Pure; the PDF library only
// supplies the items.

export const SAME_LINE = 2; // items whose y differ by at most this share a line
export const COLUMN_GAP = 8; // a wider horizontal gap starts a new segment

const LETTER = /\p{L}/gu;

/** Clean one segment: dot leaders become " … ", white space collapses. */
export function cleanSegment(text) {
  return String(text).replace(/\.{3,}/g, ' … ').replace(/\s+/g, ' ').trim();
}

/**
 * @param {Array<{str: string, x: number, y: number, width: number, size: number}>} items
 *   positions in PDF units (y grows upwards)
 * @returns {Array<{segments: string[], size: number}>}
 */
export function layoutPage(items) {
  const usable = items.filter((it) => it && typeof it.str === 'string' && it.str !== '' && Number.isFinite(it.x) && Number.isFinite(it.y));
  const byY = [...usable].sort((a, b) => b.y - a.y || a.x - b.x);
  const rows = [];
  for (const item of byY) {
    const row = rows[rows.length - 1];
    if (row && Math.abs(row.y - item.y) <= SAME_LINE) row.items.push(item);
    else rows.push({ y: item.y, items: [item] });
  }
  const lines = [];
  for (const row of rows) {
    const sorted = row.items.sort((a, b) => a.x - b.x);
    const segments = [];
    let text = '';
    let end = null;
    for (const item of sorted) {
      if (end !== null && item.x - end > COLUMN_GAP) {
        segments.push(text);
        text = '';
      }
      if (text === '' || /\s$/.test(text) || /^\s/.test(item.str)) text += item.str;
      else text += ' ' + item.str;
      end = item.x + (Number(item.width) || 0);
    }
    segments.push(text);
    const cleaned = segments.map(cleanSegment).filter(Boolean);
    if (!cleaned.length) continue;
    let size = 0;
    for (const item of sorted) {
      if ((item.str.match(LETTER) || []).length >= 2) size = Math.max(size, Number(item.size) || 0);
    }
    lines.push({ segments: cleaned, size });
  }
  return lines;
}
