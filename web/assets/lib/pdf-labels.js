// Pot-label sheets: small (2 × 1 in) or large (3 × 2 in) labels, each with a QR code, a bold
// title and a few lines of text, laid out on Letter pages. Sizes are canvas pixels (1 in = 144).

import { W, H, FONT, INK, newPage, clipText, wrapLines } from './pdf-draw.js';

export const SHEET_MARGIN = 72;
export const LABEL_GAP = 11.52;
const LINE_PT = 9;
const LINE_HEIGHT = 1.25;

export const LABEL_SIZES = Object.freeze({
  small: Object.freeze({ w: 288, h: 144, padX: 11.52, padY: 8.64, qr: 126.72, titlePt: 12 }),
  large: Object.freeze({ w: 432, h: 288, padX: 17.28, padY: 14.4, qr: 194.4, titlePt: 16 }),
});

/** How labels of a size sit on a sheet: columns, rows and each slot's top-left corner. */
export function labelGrid(size) {
  const dims = LABEL_SIZES[size] || LABEL_SIZES.small;
  const fit = (extent, len) => Math.max(1, Math.floor((extent - 2 * SHEET_MARGIN + LABEL_GAP) / (len + LABEL_GAP)));
  const cols = fit(W, dims.w);
  const rows = fit(H, dims.h);
  const slots = [];
  for (let r = 0; r < rows; r++) {
    for (let c = 0; c < cols; c++) {
      slots.push({ x: SHEET_MARGIN + c * (dims.w + LABEL_GAP), y: SHEET_MARGIN + r * (dims.h + LABEL_GAP) });
    }
  }
  return { ...dims, cols, rows, perSheet: cols * rows, slots };
}

/**
 * The QR encoder stores one byte per UTF-16 unit and drops the high bits, which would garble
 * anything beyond Latin-1; feed it UTF-8 bytes instead.
 */
export function utf8Binary(text) {
  let s = '';
  for (const b of new TextEncoder().encode(String(text))) s += String.fromCharCode(b);
  return s;
}

/** The QR matrix (level M, smallest version that fits) as rows of booleans, true = dark. */
export function qrMatrix(qrcode, text) {
  const qr = qrcode(0, 'M');
  qr.addData(utf8Binary(text), 'Byte');
  qr.make();
  const n = qr.getModuleCount();
  const rows = [];
  for (let r = 0; r < n; r++) {
    const row = [];
    for (let c = 0; c < n; c++) row.push(qr.isDark(r, c));
    rows.push(row);
  }
  return rows;
}

/** Draws a QR matrix with a two-module quiet zone into a square of `size` pixels. */
export function drawQr(ctx, matrix, x, y, size) {
  const n = matrix.length + 4;
  const cell = size / n;
  ctx.save();
  ctx.fillStyle = '#ffffff';
  ctx.fillRect(x, y, size, size);
  ctx.fillStyle = '#000000';
  // Snap module edges to whole pixels: neighbouring modules then share edges exactly and the
  // scanner sees no hairline seams.
  const edge = (i) => Math.round(x + i * cell);
  const edgeY = (i) => Math.round(y + i * cell);
  matrix.forEach((row, r) => {
    row.forEach((dark, c) => {
      if (!dark) return;
      const x0 = edge(c + 2);
      const y0 = edgeY(r + 2);
      ctx.fillRect(x0, y0, edge(c + 3) - x0, edgeY(r + 3) - y0);
    });
  });
  ctx.restore();
}

/**
 * The lines of text a label shows: title first (bold, clipped), then the given lines wrapped
 * (large) or clipped (small), keeping only what fits the label's height.
 */
export function labelText(ctx, dims, large, title, lines, textW) {
  const titlePx = dims.titlePt * 2;
  const linePx = LINE_PT * 2;
  const room = dims.h - 2 * dims.padY;
  const out = [];
  let used = 0;
  if (title) {
    ctx.font = FONT(dims.titlePt, 700);
    out.push({ text: clipText(ctx, title, textW), font: FONT(dims.titlePt, 700), px: titlePx });
    used += titlePx * LINE_HEIGHT;
  }
  ctx.font = FONT(LINE_PT);
  const body = [];
  for (const line of lines || []) {
    if (line == null || String(line).trim() === '') continue;
    if (large) body.push(...wrapLines(ctx, line, textW));
    else body.push(clipText(ctx, line, textW));
  }
  for (const text of body) {
    if (used + linePx * LINE_HEIGHT > room + 0.01) break;
    out.push({ text, font: FONT(LINE_PT), px: linePx });
    used += linePx * LINE_HEIGHT;
  }
  return { rows: out, height: used };
}

function drawLabel(ctx, matrix, slot, dims, large, label) {
  const { x, y } = slot;
  ctx.save();
  ctx.fillStyle = '#ffffff';
  ctx.fillRect(x, y, dims.w, dims.h);
  ctx.strokeStyle = '#999999';
  ctx.lineWidth = 1;
  ctx.setLineDash([4, 3]);
  ctx.strokeRect(x + 0.5, y + 0.5, dims.w - 1, dims.h - 1);
  ctx.setLineDash([]);

  const qrY = large ? y + dims.padY : y + (dims.h - dims.qr) / 2;
  drawQr(ctx, matrix, x + dims.padX, qrY, dims.qr);

  const textX = x + dims.padX + dims.qr + dims.padX;
  const textW = x + dims.w - dims.padX - textX;
  const { rows, height } = labelText(ctx, dims, large, label.title, label.lines, textW);
  let ty = large ? y + dims.padY : y + (dims.h - height) / 2;
  ctx.fillStyle = INK;
  ctx.textBaseline = 'top';
  ctx.textAlign = 'left';
  for (const row of rows) {
    ctx.font = row.font;
    ctx.fillText(row.text, textX, ty);
    ty += row.px * LINE_HEIGHT;
  }
  ctx.restore();
}

async function defaultQrcode() {
  const mod = await import('../../vendor/qrcode/qrcode.mjs');
  return mod.default || mod.qrcode;
}

/**
 * Draws label sheets. labels: [{ title, lines: [text], qr: text to encode }].
 * Returns the page objects ({ canvas, ctx, y }) for pdfFromCanvases.
 */
export async function labelSheets(labels, { size = 'small', qrcode, makeCanvas } = {}) {
  const encoder = qrcode || (await defaultQrcode());
  const large = size === 'large';
  const grid = labelGrid(large ? 'large' : 'small');
  const pages = [];
  labels.forEach((label, i) => {
    const slotIndex = i % grid.perSheet;
    if (slotIndex === 0) pages.push(makeCanvas ? newPage(makeCanvas) : newPage());
    const page = pages[pages.length - 1];
    drawLabel(page.ctx, qrMatrix(encoder, label.qr ?? ''), grid.slots[slotIndex], grid, large, label);
  });
  return pages;
}
