// Drawing kit for printed reports: page geometry, colours, fonts, text fitting, ticks, number
// format, file naming, and the text recording that feeds the PDF's invisible text layer.
// Reports draw US Letter pages on canvases at two pixels per point.

export const SCALE = 2;
export const PT_W = 612;
export const PT_H = 792;
export const W = PT_W * SCALE;
export const H = PT_H * SCALE;
export const M = 108;

export const PAPER = '#fdfaf3';
export const INK = '#241d14';
export const MUTED = '#6d6152';
export const RULE = '#e0d6c2';
export const BRAND = '#9a6432';
export const BRAND_SOFT = '#f0e3d0';
export const OK = '#4f7a4f';
export const WARN = '#b4482a';
export const GRID = '#e8dfcd';
export const TRACK = '#efe7d7';
export const SERIES = Object.freeze([
  '#2a78d6', '#eb6834', '#1baf7a', '#eda100', '#e87ba4', '#008300', '#4a3aa7', '#e34948',
]);

// Printed when a report names no footer text of its own.
export const FOOTER_TEXT = 'corvane.com';

const FAMILY = 'Inter, "Helvetica Neue", Helvetica, Arial, sans-serif';

/** Canvas font for a size in points; only the three weights the page fonts ship are used. */
export function FONT(size, weight = 400) {
  const w = weight >= 700 ? '700' : weight >= 600 ? '600' : '400';
  return `${w} ${2 * size}px ${FAMILY}`;
}

// ---- text recording -------------------------------------------------------------------------

const runsByCanvas = new WeakMap();

/** The text runs recorded so far for a canvas (empty when recording never started). */
export function textRuns(canvas) {
  return runsByCanvas.get(canvas) || [];
}

function fontPx(font) {
  const m = /(\d+(?:\.\d+)?)px/.exec(String(font || ''));
  return m ? Number(m[1]) : 12;
}

/**
 * Where a drawn text lands, as a text-layer run: left edge and alphabetic baseline in canvas
 * pixels, whatever alignment and baseline it was drawn with.
 */
export function placeRun({ str, x, y, px, measured, maxWidth, align, baseline }) {
  let w = measured;
  if (maxWidth != null && Number.isFinite(maxWidth) && maxWidth < w) w = maxWidth;
  let left = x;
  if (align === 'right' || align === 'end') left -= w;
  else if (align === 'center') left -= w / 2;
  let base = y;
  if (baseline === 'top' || baseline === 'hanging') base += 0.8 * px;
  else if (baseline === 'middle') base += 0.3 * px;
  else if (baseline === 'bottom' || baseline === 'ideographic') base -= 0.2 * px;
  return { str, x: left, y: base, px, w };
}

// Reports occasionally draw under a translate or scale; the text layer must follow the glyphs.
function toCanvasSpace(ctx, run) {
  const t = typeof ctx.getTransform === 'function' ? ctx.getTransform() : null;
  if (!t || (t.a === 1 && t.b === 0 && t.c === 0 && t.d === 1 && t.e === 0 && t.f === 0)) return run;
  const k = Math.hypot(t.a, t.b);
  return {
    str: run.str,
    x: t.a * run.x + t.c * run.y + t.e,
    y: t.b * run.x + t.d * run.y + t.f,
    px: run.px * k,
    w: run.w * k,
  };
}

/** From now on every text drawn on ctx is also recorded for the canvas's text layer. */
export function recordText(canvas, ctx) {
  if (!runsByCanvas.has(canvas)) runsByCanvas.set(canvas, []);
  if (ctx.__recording) return;
  const runs = runsByCanvas.get(canvas);
  for (const method of ['fillText', 'strokeText']) {
    const draw = ctx[method];
    ctx[method] = function (text, x, y, maxWidth) {
      const result = maxWidth === undefined ? draw.call(this, text, x, y) : draw.call(this, text, x, y, maxWidth);
      const str = String(text);
      if (str.trim() !== '') {
        const run = placeRun({
          str, x, y,
          px: fontPx(this.font),
          measured: this.measureText(str).width,
          maxWidth,
          align: this.textAlign,
          baseline: this.textBaseline,
        });
        runs.push(toCanvasSpace(this, run));
      }
      return result;
    };
  }
  Object.defineProperty(ctx, '__recording', { value: true });
}

// ---- pages -----------------------------------------------------------------------------------

function defaultCanvas(width, height) {
  const c = document.createElement('canvas');
  c.width = width;
  c.height = height;
  return c;
}

/** A blank Letter page: paper background, "top" baseline, text recording on, y at the margin. */
export function newPage(makeCanvas = defaultCanvas) {
  const canvas = makeCanvas(W, H);
  const ctx = canvas.getContext('2d');
  ctx.fillStyle = PAPER;
  ctx.fillRect(0, 0, W, H);
  ctx.textBaseline = 'top';
  recordText(canvas, ctx);
  return { canvas, ctx, y: M };
}

/** Rule, footer text and "n / count" at the foot of a page. */
export function footer(page, pageNo, pageCount, text) {
  const { ctx } = page;
  ctx.save();
  ctx.strokeStyle = RULE;
  ctx.lineWidth = 2;
  ctx.setLineDash([]);
  ctx.beginPath();
  ctx.moveTo(M, 1496);
  ctx.lineTo(W - M, 1496);
  ctx.stroke();
  ctx.font = FONT(8);
  ctx.fillStyle = MUTED;
  ctx.textBaseline = 'top';
  ctx.textAlign = 'left';
  ctx.fillText(text == null || text === '' ? FOOTER_TEXT : String(text), M, 1516);
  ctx.textAlign = 'right';
  ctx.fillText(`${pageNo} / ${pageCount}`, W - M, 1516);
  ctx.restore();
}

// ---- text fitting ----------------------------------------------------------------------------

/** Greedy word wrap by measured width; a word wider than the width stands on its own line. */
export function wrapLines(ctx, text, width) {
  const words = String(text ?? '').split(/\s+/).filter(Boolean);
  const lines = [];
  let line = '';
  for (const word of words) {
    const next = line ? `${line} ${word}` : word;
    if (line && ctx.measureText(next).width > width) {
      lines.push(line);
      line = word;
    } else {
      line = next;
    }
  }
  if (line) lines.push(line);
  return lines;
}

/** The text when it fits, else its longest prefix that fits with "…" appended. */
export function clipText(ctx, text, width) {
  const str = String(text ?? '');
  if (ctx.measureText(str).width <= width) return str;
  const chars = Array.from(str);
  let lo = 0;
  let hi = chars.length - 1;
  while (lo < hi) {
    const mid = (lo + hi + 1) >> 1;
    if (ctx.measureText(chars.slice(0, mid).join('') + '…').width <= width) lo = mid;
    else hi = mid - 1;
  }
  return chars.slice(0, lo).join('').trimEnd() + '…';
}

// ---- numbers and names -----------------------------------------------------------------------

/** Round tick values covering [min, max] with about `count` steps of 1, 2 or 5 × 10^k. */
export function niceTicks(min, max, count) {
  const step = (max - min) / Math.max(1, count);
  if (!(step > 0) || !Number.isFinite(step)) return [min];
  const m = 10 ** Math.floor(Math.log10(step));
  const f = step / m;
  const s = f <= 1 ? m : f <= 2 ? 2 * m : f <= 5 ? 5 * m : 10 * m;
  // Multiples of a fractional step pick up binary noise (3 × 0.1); cut it at the step's digits.
  const digits = Math.max(0, -Math.floor(Math.log10(s)));
  const ticks = [];
  for (let k = Math.ceil(min / s); k * s <= max + s / 1000; k++) {
    const v = Number((k * s).toFixed(Math.min(digits, 20)));
    ticks.push(v === 0 ? 0 : v);
  }
  return ticks;
}

function trimZeros(s) {
  return s.includes('.') ? s.replace(/\.?0+$/, '') : s;
}

/** Report number: whole from 100, one decimal from 10, else two; trailing zeros dropped. */
export function fmtNum(v) {
  const n = Number(v);
  if (!Number.isFinite(n)) return '';
  const a = Math.abs(n);
  const s = a >= 100 ? String(Math.round(n)) : trimZeros(n.toFixed(a >= 10 ? 1 : 2));
  return s === '-0' ? '0' : s;
}

/** Chart series colour i, wrapping both ways. */
export function seriesInk(i) {
  const k = Math.trunc(Number(i)) || 0;
  return SERIES[((k % SERIES.length) + SERIES.length) % SERIES.length];
}

/**
 * File-name stem from a title: runs of anything but ASCII letters and digits become "-".
 * Accents are folded first (Café → cafe) because the desktop's download saving accepts only
 * plain ASCII names.
 */
export function slug(text, fallback = 'sheet') {
  const s = String(text ?? '')
    .normalize('NFKD')
    .replace(/[\u0300-\u036f]/g, '')
    .trim()
    .replace(/[^A-Za-z0-9]+/g, '-')
    .replace(/^-+|-+$/g, '')
    .toLowerCase();
  return s || fallback;
}

// ---- drawing aids ----------------------------------------------------------------------------

/** A dashed line; dash and gap are given in points and doubled for the 2× canvas. */
export function dashed(ctx, x1, y1, x2, y2, { color = RULE, width = 2, dash = [3, 3] } = {}) {
  ctx.save();
  ctx.strokeStyle = color;
  ctx.lineWidth = width;
  ctx.setLineDash(dash.map((d) => d * SCALE));
  ctx.beginPath();
  ctx.moveTo(x1, y1);
  ctx.lineTo(x2, y2);
  ctx.stroke();
  ctx.restore();
}

/** Adds a rounded-rectangle path (plain rectangle where the canvas lacks roundRect). */
export function roundRect(ctx, x, y, w, h, r = 8) {
  const rr = Math.max(0, Math.min(r, w / 2, h / 2));
  if (typeof ctx.roundRect === 'function') ctx.roundRect(x, y, w, h, rr);
  else ctx.rect(x, y, w, h);
}

/** A filled bar with a rounded right end, e.g. a value on a track. */
export function roundedBar(ctx, x, y, w, h, color, r = h / 2) {
  if (!(w > 0) || !(h > 0)) return;
  ctx.save();
  ctx.fillStyle = color;
  ctx.beginPath();
  const rr = Math.max(0, Math.min(r, w, h / 2));
  if (typeof ctx.roundRect === 'function') ctx.roundRect(x, y, w, h, [0, rr, rr, 0]);
  else ctx.rect(x, y, w, h);
  ctx.fill();
  ctx.restore();
}
